// Serial ports, pseudo-terminals and HART-IP sessions are the native build's:
// the Windows build talks to the simulated transmitter in its own process
// (--device sim) only. A port fails when it opens, as one that is not there
// does.

#include "ports/posix_port.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include "ports/file_lock.h"
#include "ports/hart_ip_link.h"

namespace ports {

namespace {

[[noreturn]] void notHere() {
    throw hart::PortError("serial ports and pseudo-terminals are not available in the Windows build; "
                          "use --device sim");
}

} // namespace

PosixPort::PosixPort(std::string path, Line line) : path_(std::move(path)), line_(line) {}
PosixPort::PosixPort(int descriptor) : line_(Line::PseudoTerminal), fd_(descriptor) {}
PosixPort::~PosixPort() = default;
void PosixPort::open() { notHere(); }
void PosixPort::close() {}
void PosixPort::write(std::span<const std::uint8_t>) { notHere(); }
std::size_t PosixPort::read(std::span<std::uint8_t>, hart::LinkTime) { notHere(); }
void PosixPort::flush() { notHere(); }
hart::LinkTime PosixPort::now() const { notHere(); }
void PosixPort::fail(const std::string&) const { notHere(); }
void PosixPort::setRts(bool) { notHere(); }

PseudoTerminal::PseudoTerminal() { notHere(); }

std::shared_ptr<hart::FrameLink> openHartIpSession(const HartIpSettings&) {
    throw hart::PortError("HART-IP is not available in the Windows build; use --device sim");
}
PseudoTerminal::~PseudoTerminal() = default;

// A lock file open without sharing is the lock; it goes when it is closed.
FileLock::FileLock(const std::string& path, Wait wait) : lockPath_(path + ".lock") {
    for (;;) {
        const errno_t error = _sopen_s(&fd_, lockPath_.c_str(), _O_RDWR | _O_CREAT | _O_TEMPORARY | _O_BINARY,
                                       _SH_DENYRW, _S_IREAD | _S_IWRITE);
        if (error == 0) return;
        fd_ = -1;
        if (error != EACCES) throw std::runtime_error("'" + path + "': cannot be locked: " + std::strerror(error));
        if (wait == Wait::No) throw FileInUse("'" + path + "' is in use by another process");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

FileLock::~FileLock() {
    if (fd_ >= 0) _close(fd_);
}

} // namespace ports
