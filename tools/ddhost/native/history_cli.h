#pragma once

#include <utility>
#include <vector>

#include "tools/ddhost/device_cli.h"

namespace ddhost {

// Adds `verify` to the history command, with the function that runs it.
std::vector<std::pair<CLI::App*, CommandFunction>> addHistoryVerify(CLI::App& history, Options& options);

} // namespace ddhost
