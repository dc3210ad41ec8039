#include "tools/ddhost/state_folder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "sim/device_file.h"
#include "sim/in_process_link.h"
#include "sim/simulator.h"
#include "tools/ddhost/device_option.h"
#include "tools/ddhost/interrupt.h"
#include "tools/ddhost/output_file.h"
#include "workbench/device_work/session.h"
#include "workbench/input_text.h"

namespace ddhost {

namespace fs = std::filesystem;

namespace {

constexpr const char* kResetHint = "'ddhost sim --reset' brings back the factory's state";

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

// The default transmitter, kept in its device file after every answer: a
// command that stops half-way, or is ended at once, leaves the device as far
// as it got.
class KeptTransmitter final : public sim::Transmitter {
public:
    explicit KeptTransmitter(std::ostream& notices) : lock_(notices), file_(defaultDeviceFile().string()) {
        try {
            simulator_ = simulatedTransmitter("", fs::exists(file_) ? file_ : "");
        } catch (const wb::UsageError& e) {
            throw wb::UsageError(std::string(e.what()) + " (" + kResetHint + ")");
        }
    }

    const sim::Identity& identity() const override { return simulator_->identity(); }

    sim::Answer answer(const sim::Request& request, sim::LinkTime now) override {
        auto answer = simulator_->answer(request, now);
        try {
            sim::saveDeviceFile(*simulator_, file_);
        } catch (const std::runtime_error& e) {
            throw hart::PortError(std::string("the simulated transmitter cannot keep its state: ") + e.what());
        }
        return answer;
    }

private:
    DefaultDeviceLock lock_;
    std::string file_;
    std::unique_ptr<sim::Simulator> simulator_;
};

} // namespace

fs::path stateFolder() {
    // Only an absolute path counts, as for every XDG base folder.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && fs::path(state).is_absolute())
        return fs::path(state) / "ddhost";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local" / "state" / "ddhost";
    throw wb::UsageError("the simulated transmitter keeps its state in $XDG_STATE_HOME/ddhost or "
                         "~/.local/state/ddhost: set XDG_STATE_HOME or HOME");
}

fs::path defaultDeviceFile() { return stateFolder() / "sim-device.json"; }

DefaultDeviceLock::DefaultDeviceLock(std::ostream& notices) {
    const fs::path folder = stateFolder();
    makeFolder(folder);
    const fs::path path = folder / "sim-device.lock";
    descriptor_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor_ < 0)
        throw OutputError("cannot open " + wb::inQuotes(path.string()) + ": " + std::strerror(errno));
    bool told = false;
    while (::flock(descriptor_, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            const int error = errno;
            ::close(descriptor_);
            throw OutputError("cannot lock " + wb::inQuotes(path.string()) + ": " + std::strerror(error));
        }
        if (!told) notices << "ddhost: waiting for the simulated transmitter: another ddhost command is using it\n";
        told = true;
        pollfd interrupt{interruptDescriptor(), POLLIN, 0};
        if (::poll(&interrupt, interrupt.fd < 0 ? 0 : 1, 100) > 0) {
            ::close(descriptor_);
            throw wb::SessionStopped("stopped while waiting for the simulated transmitter", true);
        }
    }
}

DefaultDeviceLock::~DefaultDeviceLock() { ::close(descriptor_); }

std::unique_ptr<hart::Transport> defaultDeviceLine(std::ostream& notices) {
    return std::make_unique<sim::InProcessLink>(std::make_unique<KeptTransmitter>(notices));
}

fs::path resetDefaultDevice(std::ostream& notices) {
    DefaultDeviceLock lock(notices);
    const fs::path file = defaultDeviceFile();
    std::error_code error;
    fs::remove(file, error);
    if (error) throw OutputError("cannot remove " + wb::inQuotes(file.string()) + ": " + error.message());
    return file;
}

} // namespace ddhost
