// Serial ports and pseudo-terminals are POSIX devices: the Windows build talks
// to the simulated transmitter in its own process (--device sim) only. A port
// fails when it opens, as one that is not there does.

#include "ports/posix_port.h"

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
PseudoTerminal::~PseudoTerminal() = default;

} // namespace ports
