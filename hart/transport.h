#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

#include "hart/link_settings.h"

namespace hart {

// A port that failed: it could not be opened, or it broke while in use.
class PortError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Moves bytes to and from a device and nothing more: framing, timing rules
// and retries belong to the master. Failures throw PortError.
class Transport {
public:
    virtual ~Transport() = default;

    virtual void open() = 0;
    virtual void close() = 0;
    // Returns once the bytes are on the line.
    virtual void write(std::span<const std::uint8_t> bytes) = 0;
    // Bytes received, at most into.size(); waits until the deadline at the
    // latest for the first of them, and gives 0 when none came by then.
    virtual std::size_t read(std::span<std::uint8_t> into, LinkTime deadline) = 0;
    // Drops what was received and not read.
    virtual void flush() = 0;
    // The port's clock, which deadlines are given in.
    virtual LinkTime now() const = 0;
};

} // namespace hart
