#include "tools/ddhost/interrupt.h"

#include <cerrno>
#include <csignal>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace ddhost {

namespace {

// The pipe is the only state the handler touches: one byte a Ctrl-C.
int pipeEnds[2] = {-1, -1};
struct sigaction previous {};

extern "C" void onInterrupt(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(pipeEnds[1], &byte, 1);
    errno = saved;
}

} // namespace

InterruptCatcher::InterruptCatcher() {
    if (::pipe(pipeEnds) != 0) throw std::runtime_error("cannot create the interrupt pipe");
    for (int end : pipeEnds) {
        ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
        ::fcntl(end, F_SETFD, FD_CLOEXEC);
    }
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // No restart: a blocked read returns, so the dialog notices. The handler
    // runs once; the next Ctrl-C finds the default action and ends the process.
    action.sa_flags = SA_RESETHAND;
    ::sigaction(SIGINT, &action, &previous);
}

InterruptCatcher::~InterruptCatcher() {
    ::sigaction(SIGINT, &previous, nullptr);
    for (int& end : pipeEnds) {
        ::close(end);
        end = -1;
    }
}

bool takeInterrupt() {
    if (pipeEnds[0] < 0) return false;
    char bytes[16];
    bool taken = false;
    while (::read(pipeEnds[0], bytes, sizeof bytes) > 0) taken = true;
    return taken;
}

int interruptDescriptor() { return pipeEnds[0]; }

} // namespace ddhost
