/*
 * Chooses which read transactions to send so that a set of needed variables arrives in few
 * exchanges. candidatesFor groups the usable read entries whose requests and reply layouts match
 * into one candidate, the first met being the one sent and the rest its aliases, and notes which
 * needed variables the group brings and its byte cost. planReads first takes each candidate that
 * is the sole source of some variable, then greedily adds the one covering the most still-missing
 * variables, and lists each variable under the first chosen read that brings it. aliasValues later
 * copies a reply's values onto the aliases' variables by field position.
 */
#include "workbench/device_work/read_plan.h"

#include <algorithm>

namespace wb {

namespace {

// Constants match by value; variables match by mask, a known and equal width and the same
// integer-ness, not by name, since aliases take values by position. Any other kind never matches.
bool sameField(const hart::Field& a, const hart::Field& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
    case hart::FieldKind::Constant: return a.value == b.value;
    case hart::FieldKind::Variable: {
        const auto wa = hart::fieldWidth(a.type), wb = hart::fieldWidth(b.type);
        return a.mask == b.mask && wa && wb && wa.value() == wb.value() &&
               hart::isIntegerType(a.type.code) == hart::isIntegerType(b.type.code);
    }
    default: return false;
    }
}

// Whether one reply decodes as the other: the same fields at the same places.
bool sameLayout(const CatalogEntry& a, const CatalogEntry& b) {
    // The four-iterator form makes replies of different lengths differ.
    return std::equal(a.reply.begin(), a.reply.end(), b.reply.begin(), b.reply.end(), sameField);
}

bool brings(const CatalogEntry& entry, const std::set<std::string>& needed) {
    return std::any_of(entry.carried.begin(), entry.carried.end(),
                       [&](const std::string& name) { return needed.count(name) != 0; });
}

struct Candidate {
    PlannedRead read;
    std::vector<std::string> covers; // needed variables of the sent transaction and its aliases
    // Request plus reply bytes, used only to break ties between candidates bringing equally many
    // variables.
    std::size_t bytes = 0;
    bool chosen = false;
};

std::vector<Candidate> candidatesFor(const Catalog& catalog, const std::set<std::string>& needed,
                                     const std::function<bool(const CatalogEntry&)>& usable) {
    std::vector<Candidate> candidates;
    for (const auto& entry : catalog.entries()) {
        if (entry.operation != kReadOperation || !brings(entry, needed) || !usable(entry)) continue;
        // Catalog order decides which entry of a group is sent: the first one met, with later
        // matches becoming aliases.
        auto group = std::find_if(candidates.begin(), candidates.end(), [&](const Candidate& c) {
            return c.read.sent->sameRequestAs(entry) && sameLayout(*c.read.sent, entry);
        });
        if (group == candidates.end()) {
            group = candidates.insert(candidates.end(), Candidate{});
            group->read.sent = &entry;
            group->bytes = entry.requestBytes + entry.replyBytes;
        } else {
            group->read.aliases.push_back(&entry);
        }
        // Each needed variable is listed once per group, in the order the sent entry and then its
        // aliases carry it.
        for (const auto& name : entry.carried)
            if (needed.count(name) && std::find(group->covers.begin(), group->covers.end(), name) == group->covers.end())
                group->covers.push_back(name);
    }
    return candidates;
}

} // namespace

std::vector<PlannedRead> planReads(const Catalog& catalog, const std::set<std::string>& needed,
                                   const std::function<bool(const CatalogEntry&)>& usable) {
    auto candidates = candidatesFor(catalog, needed, usable);
    std::set<std::string> uncovered;
    // Built only from what candidates cover, so a needed variable no usable transaction carries
    // never enters and cannot stall the loop below.
    for (const auto& candidate : candidates) uncovered.insert(candidate.covers.begin(), candidate.covers.end());
    auto choose = [&](Candidate& candidate) {
        candidate.chosen = true;
        for (const auto& name : candidate.covers) uncovered.erase(name);
    };

    // A variable only one exchange brings decides that exchange.
    for (const auto& name : std::set<std::string>(uncovered)) {
        Candidate* only = nullptr;
        std::size_t count = 0;
        for (auto& candidate : candidates)
            if (std::find(candidate.covers.begin(), candidate.covers.end(), name) != candidate.covers.end()) {
                only = &candidate;
                ++count;
            }
        if (count == 1 && !only->chosen) choose(*only);
    }
    // Ends because any name still uncovered lies in some unchosen candidate's covers (chosen ones
    // erased theirs), so best always brings at least one.
    while (!uncovered.empty()) {
        Candidate* best = nullptr;
        std::size_t bestNew = 0;
        for (auto& candidate : candidates) {
            if (candidate.chosen) continue;
            const auto fresh = static_cast<std::size_t>(std::count_if(
                candidate.covers.begin(), candidate.covers.end(),
                [&](const std::string& name) { return uncovered.count(name) != 0; }));
            // Example: A brings 3 missing variables in 20 bytes and B 3 in 14, so B wins; on equal
            // bytes the earlier one stays. fresh > 0 keeps best non-null before it is
            // dereferenced.
            if (fresh > bestNew || (fresh == bestNew && fresh > 0 && candidate.bytes < best->bytes)) {
                best = &candidate;
                bestNew = fresh;
            }
        }
        choose(*best);
    }

    std::vector<PlannedRead> plan;
    // The plan keeps catalog order, and a variable goes to the first chosen read that covers it: A
    // covering x and y and B covering y and z give A x, y and B z.
    std::set<std::string> covered;
    for (auto& candidate : candidates) {
        if (!candidate.chosen) continue;
        for (const auto& name : candidate.covers)
            if (covered.insert(name).second) candidate.read.fresh.push_back(name);
        plan.push_back(std::move(candidate.read));
    }
    return plan;
}

// Relies on each alias having the sent reply's layout, which candidatesFor ensured; values the
// reply lacks are left out.
hart::Values aliasValues(const PlannedRead& read, const hart::Values& received) {
    hart::Values values;
    for (const auto* alias : read.aliases)
        for (std::size_t i = 0; i < alias->reply.size(); ++i) {
            const auto& from = read.sent->reply[i];
            const auto& to = alias->reply[i];
            if (from.kind != hart::FieldKind::Variable || to.kind != hart::FieldKind::Variable) continue;
            if (auto value = received.find(from.variable); value != received.end()) values[to.variable] = value->second;
        }
    return values;
}

} // namespace wb
