/*
 * Turns a comma-separated fault spec into Fault records and hands out their turns as requests
 * arrive. parseFaults splits the spec at commas, and parseFault reads each part as
 * NAME[:ARG][@COMMAND], throwing std::invalid_argument on the first bad part. FaultPlan::hit scans
 * the faults in spec order. So where two faults of one kind apply, the earlier takes each request
 * until its count runs out. strikes and delay both go through hit, so each call that finds a fault
 * uses one turn.
 */
#include "sim/faults.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace sim {

namespace {

struct KindName {
    std::string_view name;
    FaultKind kind;
};

constexpr KindName kKinds[] = {
    {"silent", FaultKind::Silent},         {"busy", FaultKind::Busy},
    {"checksum", FaultKind::BadChecksum},  {"bytecount", FaultKind::ByteCount},
    {"delay", FaultKind::Delay},           {"endless-reset", FaultKind::EndlessReset},
};

// The message quotes the whole part as written, @COMMAND included.
[[noreturn]] void reject(std::string_view part, const std::string& why) {
    throw std::invalid_argument("fault '" + std::string(part) + "': " + why);
}

// Accepts only a non-empty run of digits consumed to the end. "12a", "", "-1", "+1" and values
// beyond uint64 give nullopt.
std::optional<std::uint64_t> decimal(std::string_view text) {
    std::uint64_t value = 0;
    const auto* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::chrono::milliseconds duration(std::string_view part, std::string_view text) {
    // "ms" is tested first, since "500ms" also ends with "s".
    const bool milliseconds = text.ends_with("ms");
    if (!milliseconds && !text.ends_with("s")) reject(part, "a delay needs its unit, ms or s");
    // "500ms" leaves "500" and "2s" leaves "2". A bare "ms" leaves "", which decimal rejects.
    const auto number = decimal(text.substr(0, text.size() - (milliseconds ? 2 : 1)));
    // One hour in either unit, checked before seconds are multiplied out.
    constexpr std::uint64_t kHourMs = 3'600'000;
    const std::uint64_t perUnit = milliseconds ? 1 : 1000;
    // The cap is 3600000 for ms and 3600 for s. Comparing before the multiply keeps a huge seconds
    // value from overflowing: "3600s" passes as 3600000 ms, "3601s" is refused.
    if (!number || *number > kHourMs / perUnit)
        reject(part, "the delay must be a whole number of ms or s up to one hour");
    return std::chrono::milliseconds(*number * perUnit);
}

Fault parseFault(std::string_view part) {
    Fault fault;
    std::string_view body = part;
    // The @ suffix is cut off first, so "busy:2@145" gives command 145 and body "busy:2". A second
    // @ lands in the number and is rejected.
    if (auto at = body.find('@'); at != std::string_view::npos) {
        const auto command = decimal(body.substr(at + 1));
        if (!command || *command > 255) reject(part, "the command after @ must be a number from 0 to 255");
        fault.command = static_cast<std::uint8_t>(*command);
        body = body.substr(0, at);
    }
    const auto colon = body.find(':');
    const std::string_view name = body.substr(0, colon);
    // "busy:" gives an empty argument, which is then rejected as a count.
    const std::optional<std::string_view> argument =
        colon == std::string_view::npos ? std::nullopt : std::optional(body.substr(colon + 1));
    const auto* known = std::find_if(std::begin(kKinds), std::end(kKinds),
                                     [&](const KindName& k) { return k.name == name; });
    if (known == std::end(kKinds))
        reject(part, "unknown fault; expected silent, busy, checksum, bytecount, delay or endless-reset");
    fault.kind = known->kind;

    switch (fault.kind) {
    case FaultKind::Delay:
        if (!argument) reject(part, "a delay needs its length, as delay:500ms");
        fault.delay = duration(part, *argument);
        break;
    case FaultKind::EndlessReset:
        if (argument) reject(part, "endless-reset takes no argument");
        break;
    default:
        if (argument) {
            const auto times = decimal(*argument);
            // Without an argument, times stays empty and the fault applies to every request.
            if (!times || *times == 0 || *times > 1'000'000) reject(part, "the count must be a number from 1 to 1000000");
            fault.times = static_cast<std::uint32_t>(*times);
        }
    }
    return fault;
}

} // namespace

std::vector<Fault> parseFaults(std::string_view spec) {
    std::vector<Fault> faults;
    // An empty spec gives no faults. An empty part inside a spec, as in "busy,,silent", is an
    // unknown fault.
    if (spec.empty()) return faults;
    for (std::size_t start = 0;;) {
        const auto comma = spec.find(',', start);
        // When comma is npos, the length wraps to a huge value and substr takes the rest.
        faults.push_back(parseFault(spec.substr(start, comma - start)));
        if (comma == std::string_view::npos) return faults;
        start = comma + 1;
    }
}

Fault* FaultPlan::hit(FaultKind kind, std::uint8_t command) {
    for (auto& fault : faults_) {
        // Kind must match, and a fault bound to a command skips other commands.
        if (fault.kind != kind || (fault.command && *fault.command != command)) continue;
        // A spent fault is skipped, so a later fault of the same kind can take over. A fault
        // without a count never runs out.
        if (fault.times && *fault.times == 0) continue;
        if (fault.times) --*fault.times;
        return &fault;
    }
    return nullptr;
}

bool FaultPlan::strikes(FaultKind kind, std::uint8_t command) { return hit(kind, command) != nullptr; }

std::optional<std::chrono::milliseconds> FaultPlan::delay(std::uint8_t command) {
    if (const Fault* fault = hit(FaultKind::Delay, command)) return fault->delay;
    return std::nullopt;
}

} // namespace sim
