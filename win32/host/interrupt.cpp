// Ctrl-C on Windows: the console's control handler takes the place of the
// signal. The first Ctrl-C of a run waits to be taken and signals an event
// the terminal input watches; a second one ends the process as Ctrl-C does,
// unless the work changes a device.

#include "tools/ddhost/interrupt.h"

#include <windows.h>

#include <atomic>

#include "win32/host/interrupt_event.h"

namespace ddhost {

namespace {

HANDLE caught = nullptr;
std::atomic<bool> pending{false};
std::atomic<bool> seen{false};
std::atomic<bool> every{false};
std::atomic<bool> taken{false};
int holds = 0;

BOOL WINAPI onControl(DWORD event) {
    if (event != CTRL_C_EVENT || (seen.exchange(true) && !every)) return FALSE;
    pending = true;
    SetEvent(caught);
    return TRUE;
}

} // namespace

InterruptCatcher::InterruptCatcher() {
    caught = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    pending = false;
    seen = false;
    every = false;
    taken = false;
    holds = 0;
    SetConsoleCtrlHandler(onControl, TRUE);
}

InterruptCatcher::~InterruptCatcher() {
    SetConsoleCtrlHandler(onControl, FALSE);
    CloseHandle(caught);
    caught = nullptr;
}

bool takeInterrupt() {
    if (!caught || holds > 0) return false;
    ResetEvent(caught);
    const bool now = pending.exchange(false);
    taken = taken || now;
    return now;
}

bool interruptWasTaken() { return taken; }

void catchEveryInterrupt() { every = true; }

HeldInterrupts::HeldInterrupts() { ++holds; }

HeldInterrupts::~HeldInterrupts() {
    if (--holds == 0 && caught) {
        ResetEvent(caught);
        pending = false;
    }
}

// Windows has no descriptor to watch: the terminal input waits on the event.
int interruptDescriptor() { return -1; }

HANDLE interruptEvent() { return caught; }

} // namespace ddhost
