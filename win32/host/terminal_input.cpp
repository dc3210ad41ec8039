// What a person types at the console on Windows: lines read as UTF-16 and
// handed on as UTF-8; a Ctrl-C ends the read as the end of input does.

#include "tools/ddhost/terminal_input.h"

#include <windows.h>

#include <iterator>
#include <string>

#include "win32/com/text.h"
#include "win32/host/interrupt_event.h"

namespace ddhost {

namespace {

HANDLE console() { return GetStdHandle(STD_INPUT_HANDLE); }

bool interrupted() {
    HANDLE event = interruptEvent();
    return event && WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}

} // namespace

// An empty get area makes the first read call underflow.
TerminalInput::TerminalInput(int descriptor) : descriptor_(descriptor), stream_(this) {
    setg(buffer_, buffer_, buffer_);
}

TerminalInput::int_type TerminalInput::underflow() {
    // A refill happens only once every byte of the last line has been read.
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    // A UTF-16 unit gives at most three UTF-8 bytes, so a quarter of the byte buffer in units
    // always fits after conversion and the copy below never cuts a line.
    wchar_t wide[sizeof buffer_ / 4];
    DWORD read = 0;
    // The event is checked before and after the blocking read, so a Ctrl-C during the read also
    // ends it as the end of input.
    if (interrupted() || !ReadConsoleW(console(), wide, static_cast<DWORD>(std::size(wide)), &read, nullptr) ||
        read == 0 || interrupted())
        return traits_type::eof();
    std::wstring line(wide, read);
    // Each "\r\n" loses its CR, so "ok\r\n" reaches the reader as "ok\n".
    for (auto at = line.find(L"\r\n"); at != std::wstring::npos; at = line.find(L"\r\n", at))
        line.erase(at, 1);
    const std::string utf8 = ddcom::toUtf8(line);
    const std::size_t size = utf8.copy(buffer_, sizeof buffer_);
    setg(buffer_, buffer_, buffer_ + size);
    return traits_type::to_int_type(*gptr());
}

// Drops any unread line, then waits; true when the delay ran out, false when a Ctrl-C came first,
// and zero or negative seconds do not wait at all.
bool TerminalInput::wait(std::int32_t seconds) {
    setg(buffer_, buffer_, buffer_);
    HANDLE event = interruptEvent();
    const DWORD milliseconds = seconds > 0 ? static_cast<DWORD>(seconds) * 1000 : 0;
    const bool done = event ? WaitForSingleObject(event, milliseconds) == WAIT_TIMEOUT
                            : (Sleep(milliseconds), true);
    FlushConsoleInputBuffer(console()); // typed during the delay: dropped
    return done;
}

// Reports the visible window, not the scroll buffer: Left 0 and Right 119 give 120 columns; with
// no console for the output both sizes stay zero.
TerminalSize outputSize() {
    CONSOLE_SCREEN_BUFFER_INFO screen{};
    if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &screen)) return {};
    return {static_cast<std::size_t>(screen.srWindow.Right - screen.srWindow.Left + 1),
            static_cast<std::size_t>(screen.srWindow.Bottom - screen.srWindow.Top + 1)};
}

} // namespace ddhost
