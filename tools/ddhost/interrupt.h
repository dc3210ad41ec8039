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

// True once for each Ctrl-C caught and not yet taken.
bool takeInterrupt();

// A descriptor that is readable while a Ctrl-C waits to be taken; -1 while no
// catcher is alive.
int interruptDescriptor();

} // namespace ddhost
