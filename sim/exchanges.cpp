/*
 * Picks, for a request, the one transaction of the device description that answers it, or the
 * response code to refuse it with. resolve walks every command item with the request's command
 * number and tests each transaction's request items against the data with matchRequest, keeping
 * those that match fully. When several match, it ranks them by a tuple built from
 * repliesValidValues, the request length and constantsIn. The returned pointers refer to the items
 * iterated from memory.commands().
 */
#include "sim/exchanges.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include "items/commands/response_codes.h"

namespace sim {

namespace {

// Yes: every constant sits at its place and the data holds all items. Short: the data ends before
// a constant or before the last item. No: a constant differs or a length cannot be computed.
enum class Match { Yes, No, Short };

// Whether every constant of the request items has its value at its place,
// and the data holds all the items.
Match matchRequest(std::span<const hart::Field> fields, std::span<const std::uint8_t> data) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].kind != hart::FieldKind::Constant) continue;
        // A constant's offset is the data length of the fields before it. If those take 1 and 4
        // bytes, the constant is compared with data[5].
        const auto offset = hart::dataLength(fields.first(i));
        if (!offset) return Match::No;
        // A constant past the end counts as Short rather than No, so the refusal can say too few
        // bytes. The check also comes before data is indexed.
        if (offset.value() >= data.size()) return Match::Short;
        if (data[offset.value()] != fields[i].value) return Match::No;
    }
    const auto length = hart::dataLength(fields);
    if (!length) return Match::No;
    // Data longer than the items still matches; resolve then prefers transactions of exact length.
    return length.value() <= data.size() ? Match::Yes : Match::Short;
}

// Used as a ranking key under min_element, so the reply with fewer constants wins.
std::size_t constantsIn(std::span<const hart::Field> fields) {
    return static_cast<std::size_t>(
        std::ranges::count(fields, hart::FieldKind::Constant, &hart::Field::kind));
}

// True when every Variable item of the reply is valid under the memory's current rules. Other
// kinds pass, and an empty reply gives true.
bool repliesValidValues(DeviceMemory& memory, const wb::TransactionFields& transaction) {
    return std::ranges::all_of(transaction.reply, [&](const hart::Field& field) {
        return field.kind != hart::FieldKind::Variable || memory.rulesOf(field.variable).valid;
    });
}

} // namespace

std::variant<Exchange, Refusal> resolve(DeviceMemory& memory, const Request& request) {
    std::vector<Exchange> candidates;
    const CommandItem* first = nullptr;
    bool tooShort = false;
    for (const auto& command : memory.commands()) {
        if (command.number != request.command) continue;
        // The first command item with the number, kept so a refusal can name it.
        if (!first) first = &command;
        for (const auto& transaction : command.transactions) {
            const Match match = matchRequest(transaction.request, request.data);
            // Once any transaction was short, the flag stays set.
            tooShort = tooShort || match == Match::Short;
            if (match == Match::Yes) candidates.push_back({&command, &transaction});
        }
    }
    if (!first) return Refusal{kCommandNotImplemented, nullptr};
    if (candidates.empty()) {
        using namespace dd::response;
        // If one transaction was short and another had a differing constant, the refusal is too
        // few data bytes.
        return Refusal{tooShort ? kTooFewDataBytes.value : kOptionNotAvailable.value, first};
    }

    if (candidates.size() > 1) {
        struct Ranked {
            bool invalid, inexact;
            std::size_t constants;
            std::int32_t number;
            Exchange exchange;
        };
        std::vector<Ranked> ranked;
        for (const auto& candidate : candidates)
            ranked.push_back({!repliesValidValues(memory, *candidate.transaction),
                              hart::dataLength(candidate.transaction->request).value() != request.data.size(),
                              constantsIn(candidate.transaction->reply), candidate.transaction->number, candidate});
        // The tuple compares left to right, and false sorts before true. min_element returns the
        // first of equal ranks, so ties keep command order, then transaction order.
        const auto best = std::ranges::min_element(ranked, {}, [](const Ranked& r) {
            return std::tie(r.invalid, r.inexact, r.constants, r.number);
        });
        return best->exchange;
    }
    return candidates.front();
}

} // namespace sim
