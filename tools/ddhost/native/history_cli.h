#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/ddhost/device_cli.h"

namespace ddhost {

// Adds `ddhost history` with its --store option and its `verify`; each with
// the function that runs it. The history's other subcommands are added to
// `history` as well and read the store from historyStoreGiven().
std::vector<std::pair<CLI::App*, CommandFunction>> addHistoryCommands(CLI::App& app, Options& options);

// The store --store named on `history` (empty where not given).
const std::string& historyStoreGiven();

} // namespace ddhost
