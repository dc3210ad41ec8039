#pragma once

#include <memory>

#include "store/history_store.h"
#include "tools/ddhost/commands.h"

namespace ddhost {

// The store the options name (--store, DDHOST_STORE, the default file).
// Throws UsageError for a spec of no known kind, OutputError (one line,
// naming the store) for one that cannot be opened.
std::unique_ptr<store::HistoryStore> openHistoryStore(const Options& options);

} // namespace ddhost
