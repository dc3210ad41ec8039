#include "tools/ddhost/platform_commands.h"

namespace ddhost {

// The browser host and the history store are the native host's.
std::vector<std::pair<CLI::App*, CommandFunction>> addPlatformCommands(CLI::App&, Options&) { return {}; }

} // namespace ddhost
