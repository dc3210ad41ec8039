#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

enum class FaultKind {
    Silent,       // no answer
    Busy,         // response code 32, the command not carried out
    BadChecksum,  // the reply's checksum is wrong
    ByteCount,    // the reply's byte count is one too many
    Delay,        // the reply starts late
    EndlessReset, // a reset that never ends: the device stays silent
};

// One injected fault, as written in a fault spec.
struct Fault {
    FaultKind kind = FaultKind::Silent;
    std::optional<std::uint32_t> times;  // how many requests it affects; none: every one
    std::chrono::milliseconds delay{0};  // Delay only
    std::optional<std::uint8_t> command; // only requests of this command; none: any
};

// The syntax of a fault spec, for help texts.
inline constexpr std::string_view kFaultSpecSyntax =
    "FAULT[,FAULT]... with FAULT one of silent[:N], busy[:N], checksum[:N], bytecount[:N], "
    "delay:TIMEms|TIMEs (at most one hour), endless-reset, each optionally followed by @COMMAND";

// Parses "silent:3", "busy:2@145", "checksum:1,delay:500ms", "endless-reset".
// N counts the requests affected (without it: every request); @COMMAND keeps
// the fault to requests of that command number. Throws std::invalid_argument
// with one line naming the faulty part.
std::vector<Fault> parseFaults(std::string_view spec);

// The faults still to come: each takes its turns from the requests it applies to.
class FaultPlan {
public:
    FaultPlan() = default;
    explicit FaultPlan(std::vector<Fault> faults) : faults_(std::move(faults)) {}

    // Whether a fault of the kind hits this request of the command; a hit uses
    // one of its turns.
    bool strikes(FaultKind kind, std::uint8_t command);

    // The delay of the first delay fault that hits the request, if any.
    std::optional<std::chrono::milliseconds> delay(std::uint8_t command);

private:
    Fault* hit(FaultKind kind, std::uint8_t command);

    std::vector<Fault> faults_;
};

} // namespace sim
