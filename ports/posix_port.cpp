/*
 * Opens serial devices and pseudo-terminals as raw, non-blocking descriptors behind
 * hart::Transport. Writes loop until every byte is out, with RTS raised around the transmission on
 * a serial line. Reads wait in poll until a deadline on the steady clock. PseudoTerminal wraps the
 * master side in a PosixPort and holds the slave side open itself.
 */
#include "ports/posix_port.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace ports {

namespace {

std::string describe(int error) { return std::strerror(error); }

// VMIN and VTIME of 0 make read return at once; all waiting is done with poll. A serial line gets
// 8 data bits, odd parity, one stop bit and 1200 bit/s, without hardware flow control since RTS is
// switched by hand, and CLOCAL ignores the modem status lines.
void makeRaw(int fd, Line line) {
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) throw hart::PortError("not a terminal: " + describe(errno));
    cfmakeraw(&tio);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (line == Line::Serial) {
        tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | CRTSCTS);
        tio.c_cflag |= CS8 | PARENB | PARODD | CREAD | CLOCAL;
        cfsetispeed(&tio, B1200);
        cfsetospeed(&tio, B1200);
    }
    if (tcsetattr(fd, TCSANOW, &tio) != 0) throw hart::PortError("cannot set up the line: " + describe(errno));
}

// Rounds up, so 0.2 ms left waits 1 ms instead of spinning at 0; capped at 60 s, e.g. 90 s gives
// 60000 and read polls again for the rest.
int milliseconds(hart::LinkTime span) {
    if (span <= hart::LinkTime::zero()) return 0;
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(span).count();
    return ms > 60'000 ? 60'000 : static_cast<int>(ms);
}

} // namespace

PosixPort::PosixPort(std::string path, Line line) : path_(std::move(path)), line_(line) {}

PosixPort::PosixPort(int descriptor) : line_(Line::PseudoTerminal), fd_(descriptor) {}

PosixPort::~PosixPort() { close(); }

void PosixPort::fail(const std::string& what) const {
    throw hart::PortError((path_.empty() ? std::string("port") : path_) + ": " + what);
}

void PosixPort::open() {
    // Already open: nothing to do.
    if (fd_ >= 0) return;
    fd_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) fail("cannot open: " + describe(errno));
    // A descriptor that cannot be set up is closed before failing, with the path in the message.
    try {
        makeRaw(fd_, line_);
    } catch (const hart::PortError& e) {
        close();
        fail(e.what());
    }
    // RTS low so the modem listens until something is written.
    if (line_ == Line::Serial) setRts(false);
}

void PosixPort::close() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
}

void PosixPort::setRts(bool on) {
    int rts = TIOCM_RTS;
    if (ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &rts) != 0) fail("cannot switch RTS: " + describe(errno));
}

// A HART modem sends while RTS is raised; it is dropped once the last
// character has left.
void PosixPort::write(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0) fail("not open");
    if (line_ == Line::Serial) setRts(true);
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes = bytes.subspan(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // The descriptor is non-blocking: wait up to a second for room, then try again; a poll
        // timeout just retries.
        if (n < 0 && errno == EAGAIN) {
            pollfd p{fd_, POLLOUT, 0};
            if (poll(&p, 1, 1000) < 0 && errno != EINTR) fail("cannot write: " + describe(errno));
            continue;
        }
        fail("cannot write: " + describe(errno));
    }
    if (line_ == Line::Serial) {
        // Waits for the last character to leave the line; dropping RTS earlier would cut off the
        // end of the frame.
        while (tcdrain(fd_) != 0)
            if (errno != EINTR) fail("cannot write: " + describe(errno));
        setRts(false);
    }
}

std::size_t PosixPort::read(std::span<std::uint8_t> into, hart::LinkTime deadline) {
    if (fd_ < 0) fail("not open");
    for (;;) {
        pollfd p{fd_, POLLIN, 0};
        const int ready = poll(&p, 1, milliseconds(deadline - now()));
        if (ready < 0) {
            if (errno == EINTR) continue;
            fail("cannot read: " + describe(errno));
        }
        // poll can time out before the deadline because of the 60 s cap, so the wait resumes.
        if (ready == 0) {
            if (now() < deadline) continue;
            return 0;
        }
        const ssize_t n = ::read(fd_, into.data(), into.size());
        if (n > 0) return static_cast<std::size_t>(n);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // End of file here means the other side of the line went away.
        fail(n == 0 ? "the other side closed" : "cannot read: " + describe(errno));
    }
}

void PosixPort::flush() {
    // Discards bytes received but not yet read.
    if (fd_ >= 0) tcflush(fd_, TCIFLUSH);
}

hart::LinkTime PosixPort::now() const { return std::chrono::steady_clock::now().time_since_epoch(); }

// A throw after port_ is set closes the master through port_; the slave descriptor is closed in
// the catch, since the destructor does not run.
PseudoTerminal::PseudoTerminal() {
    const int fd = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) throw hart::PortError("cannot create a pseudo-terminal: " + describe(errno));
    port_ = std::make_unique<PosixPort>(fd);
    char name[256];
    if (grantpt(fd) != 0 || unlockpt(fd) != 0 || ptsname_r(fd, name, sizeof name) != 0)
        throw hart::PortError("cannot set up the pseudo-terminal: " + describe(errno));
    path_ = name;
    // Kept open here so the slave side stays in place while clients open and close it.
    other_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (other_ < 0) throw hart::PortError("cannot open " + path_ + ": " + describe(errno));
    // No echo and no line editing for whoever opens it before setting it up.
    try {
        makeRaw(other_, Line::PseudoTerminal);
    } catch (...) {
        ::close(other_);
        throw;
    }
}

PseudoTerminal::~PseudoTerminal() {
    if (other_ >= 0) ::close(other_);
}

} // namespace ports
