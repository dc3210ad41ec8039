#include "tools/ddhost/platform_commands.h"

#include <CLI/CLI.hpp>

#include "tools/ddhost/native/history_cli.h"
#include "tools/ddhost/native/history_listing.h"

namespace ddhost {

std::vector<std::pair<CLI::App*, CommandFunction>> addPlatformCommands(CLI::App& app, Options& options) {
    std::vector<std::pair<CLI::App*, CommandFunction>> commands;
    for (auto& command : addHistoryCommands(app, options)) commands.push_back(command);
    // Its subcommands' entries come first: the listing is the history's own.
    for (auto& command : addHistoryListing(app, *app.get_subcommand("history"), options)) commands.push_back(command);
    return commands;
}

} // namespace ddhost
