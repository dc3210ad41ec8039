#pragma once

#include <memory>
#include <string>

#include "hart/transport.h"

namespace ports {

// How a port's line is set up when it opens.
enum class Line {
    Serial,         // a HART modem: 1200 bit/s, 8 data bits, odd parity, 1 stop bit, RTS raised while sending
    PseudoTerminal, // raw bytes, no line settings to make
};

// A serial device or pseudo-terminal by its path, or a descriptor already
// open, behind the link's transport interface. Times are the steady clock's.
class PosixPort final : public hart::Transport {
public:
    PosixPort(std::string path, Line line);
    // Takes over a descriptor already open and set up; closes it at the end.
    explicit PosixPort(int descriptor);
    ~PosixPort() override;
    PosixPort(const PosixPort&) = delete;
    PosixPort& operator=(const PosixPort&) = delete;

    void open() override;
    void close() override;
    void write(std::span<const std::uint8_t> bytes) override;
    std::size_t read(std::span<std::uint8_t> into, hart::LinkTime deadline) override;
    void flush() override;
    hart::LinkTime now() const override;

private:
    [[noreturn]] void fail(const std::string& what) const;
    void setRts(bool on);

    std::string path_;
    Line line_;
    int fd_ = -1;
};

// A pseudo-terminal pair: this side serves as a port, the other side is
// opened by path, as a modem would be. The other side stays open here too, so
// clients can come and go without breaking this side.
class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    const std::string& path() const { return path_; }
    hart::Transport& port() { return *port_; }

private:
    std::string path_;
    int other_ = -1;
    std::unique_ptr<PosixPort> port_;
};

} // namespace ports
