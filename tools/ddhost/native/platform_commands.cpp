#include "tools/ddhost/platform_commands.h"

namespace ddhost {

std::vector<std::pair<CLI::App*, CommandFunction>> addPlatformCommands(CLI::App&, Options&) { return {}; }

} // namespace ddhost
