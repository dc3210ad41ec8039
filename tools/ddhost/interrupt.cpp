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
bool taken = false;
int holds = 0;

extern "C" void onInterrupt(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(pipeEnds[1], &byte, 1);
    errno = saved;
}

void drain() {
    char bytes[16];
    while (::read(pipeEnds[0], bytes, sizeof bytes) > 0) {
    }
}

void installHandler(int flags) {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    ::sigaction(SIGINT, &action, nullptr);
}

} // namespace

InterruptCatcher::InterruptCatcher() {
    if (::pipe(pipeEnds) != 0) throw std::runtime_error("cannot create the interrupt pipe");
    for (int end : pipeEnds) {
        ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
        ::fcntl(end, F_SETFD, FD_CLOEXEC);
    }
    taken = false;
    holds = 0;
    ::sigaction(SIGINT, nullptr, &previous);
    // No restart: a blocked read returns, so the dialog notices. The handler
    // runs once; the next Ctrl-C finds the default action and ends the process.
    installHandler(SA_RESETHAND);
}

InterruptCatcher::~InterruptCatcher() {
    ::sigaction(SIGINT, &previous, nullptr);
    for (int& end : pipeEnds) {
        ::close(end);
        end = -1;
    }
}

bool takeInterrupt() {
    if (pipeEnds[0] < 0 || holds > 0) return false;
    char bytes[16];
    bool now = false;
    while (::read(pipeEnds[0], bytes, sizeof bytes) > 0) now = true;
    taken = taken || now;
    return now;
}

bool interruptWasTaken() { return taken; }

void catchEveryInterrupt() {
    if (pipeEnds[0] >= 0) installHandler(0);
}

HeldInterrupts::HeldInterrupts() { ++holds; }

HeldInterrupts::~HeldInterrupts() {
    if (--holds == 0 && pipeEnds[0] >= 0) drain();
}

int interruptDescriptor() { return pipeEnds[0]; }

} // namespace ddhost
