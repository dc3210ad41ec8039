#pragma once

#include <utility>
#include <vector>

#include "tools/ddhost/device_cli.h"

namespace ddhost {

// Adds the listing's options to the history command and its `show`
// subcommand, and the `devices` command to app; each with the function that
// runs it. The listing's own entry comes last, so that a subcommand's is
// found first.
std::vector<std::pair<CLI::App*, CommandFunction>> addHistoryListing(CLI::App& app, CLI::App& history,
                                                                     Options& options);

} // namespace ddhost
