// Where the default transmitter lives and how commands take turns with it, on
// POSIX systems.

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tools/ddhost/interrupt.h"
#include "tools/ddhost/output_file.h"
#include "tools/ddhost/state_folder.h"
#include "workbench/device_work/session.h"
#include "workbench/input_text.h"
#include "workbench/workbench.h"

namespace ddhost {

namespace fs = std::filesystem;

namespace {

// Each missing folder of the path is made readable by the user alone: the
// device file holds the device's access code.
void makeFolder(const fs::path& folder) {
    fs::path made;
    for (const auto& part : folder) {
        made /= part;
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST)
            throw OutputError("cannot make the state folder " + wb::inQuotes(made.string()) + ": " +
                              std::strerror(errno));
    }
}

} // namespace

fs::path stateFolder() {
    // Only an absolute path counts, as for every XDG base folder.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && fs::path(state).is_absolute())
        return fs::path(state) / "ddhost";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local" / "state" / "ddhost";
    throw wb::UsageError("the simulated transmitter keeps its state in $XDG_STATE_HOME/ddhost or "
                         "~/.local/state/ddhost: set XDG_STATE_HOME or HOME");
}

DefaultDeviceLock::DefaultDeviceLock(std::ostream& notices) {
    const fs::path folder = stateFolder();
    makeFolder(folder);
    const fs::path path = folder / "sim-device.lock";
    const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0)
        throw OutputError("cannot open " + wb::inQuotes(path.string()) + ": " + std::strerror(errno));
    bool told = false;
    while (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            const int error = errno;
            ::close(descriptor);
            throw OutputError("cannot lock " + wb::inQuotes(path.string()) + ": " + std::strerror(error));
        }
        if (!told) notices << "ddhost: waiting for the simulated transmitter: another ddhost command is using it\n";
        told = true;
        pollfd interrupt{interruptDescriptor(), POLLIN, 0};
        if (::poll(&interrupt, interrupt.fd < 0 ? 0 : 1, 100) > 0) {
            ::close(descriptor);
            throw wb::SessionStopped("stopped while waiting for the simulated transmitter", true);
        }
    }
    handle_ = descriptor;
}

DefaultDeviceLock::~DefaultDeviceLock() { ::close(static_cast<int>(handle_)); }

} // namespace ddhost
