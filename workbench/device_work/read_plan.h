#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "hart/transaction_codec.h"
#include "workbench/device_work/catalog.h"

namespace wb {

// One exchange of a read plan: the transaction sent, and the transactions
// whose requests are the same bytes and whose replies have the same layout,
// so that the one reply fills their variables too.
struct PlannedRead {
    const CatalogEntry* sent = nullptr;
    std::vector<const CatalogEntry*> aliases;
    std::vector<std::string> fresh; // the needed variables it brings, in reply order
};

// Read transactions that bring every needed variable once, with the fewest
// exchanges: first the transactions without which some variable cannot be
// read, then, while variables are missing, the one bringing the most of them
// (the fewest bytes among equals). usable says which transactions may be sent
// now (a transaction whose reply means something else under the current
// values may not). Needed variables no usable transaction carries stay out.
std::vector<PlannedRead> planReads(const Catalog& catalog, const std::set<std::string>& needed,
                                   const std::function<bool(const CatalogEntry&)>& usable);

// The values the aliases' variables take from a reply of the sent transaction,
// field by field.
hart::Values aliasValues(const PlannedRead& read, const hart::Values& received);

} // namespace wb
