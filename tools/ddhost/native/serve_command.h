#pragma once

#include <utility>

#include "tools/ddhost/device_cli.h"

namespace ddhost {

// Adds serve: the browser host for the device, with its options and help.
std::pair<CLI::App*, CommandFunction> addServeCommand(CLI::App& app, Options& options);

} // namespace ddhost
