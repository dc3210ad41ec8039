#pragma once

#include <ostream>
#include <utility>
#include <vector>

#include "tools/ddhost/commands.h"

namespace CLI {
class App;
}

namespace ddhost {

using CommandFunction = int (*)(const Options&, std::ostream&);

// Adds the commands that work with a device (connect, upload, read, write,
// download, diff, monitor) with their options and help; each with the
// function that runs it.
std::vector<std::pair<CLI::App*, CommandFunction>> addDeviceCommands(CLI::App& app, Options& options);

// Options of menu that show a device's values.
void addMenuDeviceOptions(CLI::App& menu, Options& options);

} // namespace ddhost
