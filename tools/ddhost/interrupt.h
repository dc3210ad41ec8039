#pragma once

namespace ddhost {

// Ctrl-C while work runs: the first asks the work to stop at its next safe
// point (the handler only sets a flag, which is all a signal handler may
// safely do); a second one ends the process as Ctrl-C always does. The
// handler is in place while a scope lives; the one before comes back after.
class InterruptScope {
public:
    InterruptScope();
    ~InterruptScope();
    InterruptScope(const InterruptScope&) = delete;
    InterruptScope& operator=(const InterruptScope&) = delete;
};

// Whether Ctrl-C was pressed since the innermost scope began.
bool interruptRequested();

} // namespace ddhost
