#include "tools/ddhost/platform_commands.h"

#include <CLI/CLI.hpp>

#include "tools/ddhost/native/history_listing.h"

namespace ddhost {

std::vector<std::pair<CLI::App*, CommandFunction>> addPlatformCommands(CLI::App& app, Options& options) {
    auto* history = app.add_subcommand("history", "List the device work kept in the history");
    return addHistoryListing(app, *history, options);
}

} // namespace ddhost
