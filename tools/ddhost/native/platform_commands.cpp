#include "tools/ddhost/platform_commands.h"

#include "tools/ddhost/native/serve_command.h"

namespace ddhost {

std::vector<std::pair<CLI::App*, CommandFunction>> addPlatformCommands(CLI::App& app, Options& options) {
    std::vector<std::pair<CLI::App*, CommandFunction>> commands;
    commands.push_back(addServeCommand(app, options));
    return commands;
}

} // namespace ddhost
