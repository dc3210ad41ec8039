#pragma once

namespace ddhost {

// Catches Ctrl-C (SIGINT) while alive, for a method run: the first one does
// not end the process but waits to be taken, so that the run can cancel the
// dialog or send under way and follow its abort path; a second one ends the
// process as Ctrl-C does. The handler only writes one byte to a pipe.
class InterruptCatcher {
public:
    InterruptCatcher();
    ~InterruptCatcher();
    InterruptCatcher(const InterruptCatcher&) = delete;
    InterruptCatcher& operator=(const InterruptCatcher&) = delete;
};

// True once for each Ctrl-C caught and not yet taken; false while held.
bool takeInterrupt();

// Whether a Ctrl-C has been taken since the catcher was made.
bool interruptWasTaken();

// Work that changes a device: from now on every Ctrl-C is caught, none ends
// the process, so that the work's way out (putting the device back, saying
// what became of it) always runs.
void catchEveryInterrupt();

// While alive, Ctrl-C cancels nothing: what runs meanwhile puts the device
// back and must run to its end. The Ctrl-Cs pressed meanwhile are dropped.
class HeldInterrupts {
public:
    HeldInterrupts();
    ~HeldInterrupts();
    HeldInterrupts(const HeldInterrupts&) = delete;
    HeldInterrupts& operator=(const HeldInterrupts&) = delete;
};

// A descriptor that is readable while a Ctrl-C waits to be taken; -1 while no
// catcher is alive.
int interruptDescriptor();

} // namespace ddhost
