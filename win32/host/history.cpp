#include "tools/ddhost/history.h"

namespace ddhost {

// The history store is the native host's: this build records nothing.
std::unique_ptr<WorkHistory> openHistory(const Options&, const std::string&, HistoryUse) { return nullptr; }

std::string pastUpload(const Options&, std::int64_t) {
    throw wb::UsageError("@N needs the history, which this build of ddhost does not have: name a configuration file");
}

void addHistoryOptions(CLI::App&, Options&, HistoryUse) {}

} // namespace ddhost
