/*
 * Builds the commands only the native host adds to app: a history command carrying its verify
 * subcommand and the listing, the devices command, and serve, each paired with the function that
 * runs it.
 */
#include "tools/ddhost/platform_commands.h"

#include <CLI/CLI.hpp>

#include "tools/ddhost/native/history_cli.h"
#include "tools/ddhost/native/history_listing.h"
#include "tools/ddhost/native/serve_command.h"

namespace ddhost {

std::vector<std::pair<CLI::App*, CommandFunction>> addPlatformCommands(CLI::App& app, Options& options) {
    auto* history = app.add_subcommand("history", "List the device work kept in the history");
    // Its subcommands' entries come first: the listing is the history's own.
    auto commands = addHistoryVerify(*history, options);
    for (auto& command : addHistoryListing(app, *history, options)) commands.push_back(command);
    // serve is added at the top level of app, beside history rather than under it.
    commands.push_back(addServeCommand(app, options));
    return commands;
}

} // namespace ddhost
