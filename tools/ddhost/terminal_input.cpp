/*
 * Reads what is typed on a descriptor as a streambuf, with poll watching both the input and the
 * interrupt descriptor. A caught Ctrl-C makes a read end as end of input, and it makes a delay end
 * early. underflow and wait share buffer_ and waitFor; wait empties the get area, so input typed
 * before or during a delay is never read by the dialogs.
 */
#include "tools/ddhost/terminal_input.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "tools/ddhost/interrupt.h"

namespace ddhost {

// An empty get area makes the first read call underflow.
TerminalInput::TerminalInput(int descriptor) : descriptor_(descriptor), stream_(this) {
    setg(buffer_, buffer_, buffer_);
}

// Waits for input or an interrupt; -1 milliseconds waits without end.
TerminalInput::Ready TerminalInput::waitFor(int milliseconds) const {
    pollfd watched[2] = {{descriptor_, POLLIN, 0}, {interruptDescriptor(), POLLIN, 0}};
    // A negative interrupt descriptor means none is watched; only the input is polled.
    const nfds_t count = watched[1].fd >= 0 ? 2 : 1;
    for (;;) {
        const int ready = ::poll(watched, count, milliseconds);
        if (ready < 0 && errno == EINTR) continue; // an interrupt shows on its descriptor
        if (ready < 0) return Ready::Input;         // the read reports the failure
        if (ready == 0) return Ready::Timeout;
        // Where both are ready, the interrupt wins.
        if (count == 2 && watched[1].revents != 0) return Ready::Interrupt;
        return Ready::Input;
    }
}

TerminalInput::int_type TerminalInput::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    for (;;) {
        if (waitFor(-1) == Ready::Interrupt) return traits_type::eof();
        const auto n = ::read(descriptor_, buffer_, sizeof buffer_);
        if (n < 0 && errno == EINTR) continue;
        // 0 is end of input; any other failure also ends the stream.
        if (n <= 0) return traits_type::eof();
        setg(buffer_, buffer_, buffer_ + n);
        return traits_type::to_int_type(*gptr());
    }
}

bool TerminalInput::wait(std::int32_t seconds) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    // Drops input typed ahead and not yet read.
    setg(buffer_, buffer_, buffer_);
    for (;;) {
        // Rounded up, so 0.4 ms left still waits 1 ms instead of ending early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) return true;
        // Each poll waits at most 60 s, which keeps the value within int; the loop works out what
        // is left after each poll.
        switch (waitFor(static_cast<int>(std::min<decltype(left)>(left, 60'000)))) {
        case Ready::Timeout: break;
        case Ready::Interrupt: return false;
        case Ready::Input: {
            const auto n = ::read(descriptor_, buffer_, sizeof buffer_);
            // EINTR goes round the loop; end of input or another error ends the wait as false.
            if (n == 0 || (n < 0 && errno != EINTR)) return false;
            break; // typed during the delay: dropped
        }
        }
    }
}

TerminalSize outputSize() {
    winsize size{};
    // Not a terminal, or no size given: 0 columns and 0 rows.
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return {};
    return {size.ws_col, size.ws_row};
}

} // namespace ddhost
