#include "tools/ddhost/platform_commands.h"

#include "tools/ddhost/native/history_cli.h"

namespace ddhost {

std::vector<std::pair<CLI::App*, CommandFunction>> addPlatformCommands(CLI::App& app, Options& options) {
    std::vector<std::pair<CLI::App*, CommandFunction>> commands;
    for (auto& command : addHistoryCommands(app, options)) commands.push_back(command);
    return commands;
}

} // namespace ddhost
