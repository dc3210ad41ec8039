#include "tools/ddhost/interrupt.h"

#include <csignal>

#include <signal.h>

namespace ddhost {

namespace {

volatile std::sig_atomic_t requested = 0;
struct sigaction previous {};

extern "C" void onInterrupt(int signal) {
    if (requested) {
        // The second Ctrl-C: the default action, as if no handler were there.
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    requested = 1;
}

} // namespace

InterruptScope::InterruptScope() {
    requested = 0;
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previous);
}

InterruptScope::~InterruptScope() { sigaction(SIGINT, &previous, nullptr); }

bool interruptRequested() { return requested != 0; }

} // namespace ddhost
