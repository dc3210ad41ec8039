#include "tools/ddhost/platform_commands.h"

#include "tools/ddhost/hart_ip_sim.h"
#include "workbench/workbench.h"

namespace ddhost {

// The browser host and the history store are the native host's.
std::vector<std::pair<CLI::App*, CommandFunction>> addPlatformCommands(CLI::App&, Options&) { return {}; }

// The simulated HART-IP server stands on sockets.
int serveHartIp(const Options&, const std::atomic<bool>&, std::ostream&, std::ostream&) {
    throw wb::UsageError("sim --hart-ip is not in the Windows build");
}

} // namespace ddhost
