// Where the default transmitter lives and how commands take turns with it, on
// Windows: the lock file is opened unshared, and the system lets it go when
// the process ends.

#include <windows.h>

#include <cstdlib>

#include "tools/ddhost/output_file.h"
#include "tools/ddhost/state_folder.h"
#include "win32/host/interrupt_event.h"
#include "workbench/device_work/session.h"
#include "workbench/input_text.h"
#include "workbench/workbench.h"

namespace ddhost {

namespace fs = std::filesystem;

// XDG_STATE_HOME wins only when it holds an absolute path, so "C:\state" gives C:\state\ddhost
// while a relative "state" is passed over; then a non-empty LOCALAPPDATA is used, and with neither
// the command fails with a usage error.
fs::path stateFolder() {
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && fs::path(state).is_absolute())
        return fs::path(state) / "ddhost";
    if (const wchar_t* local = _wgetenv(L"LOCALAPPDATA"); local && *local) return fs::path(local) / "ddhost";
    throw wb::UsageError("the simulated transmitter keeps its state in %LOCALAPPDATA%\\ddhost: set LOCALAPPDATA");
}

// Returns only once this process holds the lock file; the handle stays open until the destructor
// runs.
DefaultDeviceLock::DefaultDeviceLock(std::ostream& notices) {
    const fs::path folder = stateFolder();
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) throw OutputError("cannot make the state folder " + wb::inQuotes(folder.string()) + ": " + ec.message());
    const fs::path path = folder / "sim-device.lock";
    bool told = false;
    for (;;) {
        // Share mode 0 makes the open fail with a sharing violation while any other handle to the
        // file is open, and OPEN_ALWAYS creates the file on first use.
        HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            handle_ = reinterpret_cast<std::intptr_t>(file);
            return;
        }
        // Only a sharing violation, meaning another command holds the lock, is waited out; any
        // other error ends the wait.
        if (GetLastError() != ERROR_SHARING_VIOLATION)
            throw OutputError("cannot lock " + wb::inQuotes(path.string()) + ": error " +
                              std::to_string(GetLastError()));
        // The notice is printed once, however long the wait.
        if (!told) notices << "ddhost: waiting for the simulated transmitter: another ddhost command is using it\n";
        told = true;
        // The file is retried every 100 ms; while an interrupt catcher is alive a Ctrl-C cuts the
        // pause short and stops the wait.
        HANDLE interrupt = interruptEvent();
        if (!interrupt) Sleep(100);
        else if (WaitForSingleObject(interrupt, 100) == WAIT_OBJECT_0)
            throw wb::SessionStopped("stopped while waiting for the simulated transmitter", true);
    }
}

// Closing the handle is what lets the next waiting command in.
DefaultDeviceLock::~DefaultDeviceLock() { CloseHandle(reinterpret_cast<HANDLE>(handle_)); }

} // namespace ddhost
