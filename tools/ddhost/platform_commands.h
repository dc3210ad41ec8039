#pragma once

#include <utility>
#include <vector>

#include "tools/ddhost/device_cli.h"

namespace ddhost {

// Adds the commands only the native host has, with the function that runs
// each: what they stand on (sockets, the web server, the databases) is not
// part of the Windows build, whose host adds none.
std::vector<std::pair<CLI::App*, CommandFunction>> addPlatformCommands(CLI::App& app, Options& options);

} // namespace ddhost
