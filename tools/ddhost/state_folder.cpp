/*
 * Keeps the default simulated transmitter's state in a device file under a per-user state folder.
 * stateFolder picks the folder from the environment. DefaultDeviceLock makes any missing folders,
 * readable by the owner alone, and takes the file's lock, waiting where another command holds it.
 * KeptTransmitter holds that lock for its whole life, starts its simulator from the file and saves
 * it after every answer. defaultDeviceLine wraps a KeptTransmitter in an in-process link.
 * resetDefaultDevice takes the same lock and removes the file.
 */
#include "tools/ddhost/state_folder.h"

#include <cstdlib>
#include <vector>

#include "sim/device_file.h"
#include "sim/in_process_link.h"
#include "sim/simulator.h"
#include "tools/ddhost/device_option.h"
#include "tools/ddhost/output_file.h"
#include "workbench/input_text.h"

namespace ddhost {

namespace fs = std::filesystem;

namespace {

constexpr const char* kResetHint = "'ddhost sim --reset' brings back the factory's state";

// The default transmitter, kept in its device file after every answer: a
// command that stops half-way, or is ended at once, leaves the device as far
// as it got.
class KeptTransmitter final : public sim::Transmitter {
public:
    // lock_ is declared first and so built first: the folder exists and the lock is held before
    // the file is read.
    explicit KeptTransmitter(std::ostream& notices) : lock_(notices), file_(defaultDeviceFile().string()) {
        try {
            // An empty path starts the simulator in the factory's state where no device file
            // exists yet.
            simulator_ = simulatedTransmitter("", fs::exists(file_) ? file_ : "");
        } catch (const wb::UsageError& e) {
            throw wb::UsageError(std::string(e.what()) + " (" + kResetHint + ")");
        }
    }

    const sim::Identity& identity() const override { return simulator_->identity(); }

    sim::Answer answer(const sim::Request& request, sim::LinkTime now) override {
        auto answer = simulator_->answer(request, now);
        try {
            // Saved before the answer is returned; a failed save becomes a PortError, so the
            // exchange fails instead of the device's state being lost.
            sim::saveDeviceFile(*simulator_, file_);
        } catch (const std::runtime_error& e) {
            throw hart::PortError(std::string("the simulated transmitter cannot keep its state: ") + e.what());
        }
        return answer;
    }

    bool bursting() const override { return simulator_->bursting(); }
    std::optional<sim::Burst> burst(sim::LinkTime now) override { return simulator_->burst(now); }

private:
    DefaultDeviceLock lock_;
    std::string file_;
    std::unique_ptr<sim::Simulator> simulator_;
};

// Each missing folder of the path is made readable by the user alone: the
// device file tells whether the device is unlocked.
void makeFolder(const fs::path& folder) {
    // From the nearest folder that exists: a drive ("C:") is never made.
    std::vector<fs::path> missing;
    std::error_code error;
    // Walks up until an existing folder; a root whose parent is itself ends the walk. Example: for
    // /h/u/.local/state/ddhost with /h/u present, missing holds ddhost, state, .local.
    for (fs::path part = folder; !part.empty() && !fs::exists(part, error); part = part.parent_path()) {
        missing.push_back(part);
        if (part == part.parent_path()) break;
    }
    // Created outermost first, each part needing its parent.
    for (auto part = missing.rbegin(); part != missing.rend(); ++part) {
        // Permissions are set only on folders this call created; an existing folder keeps its own.
        if (fs::create_directory(*part, error)) fs::permissions(*part, fs::perms::owner_all, error);
        if (error)
            throw OutputError("cannot make the state folder " + wb::inQuotes(part->string()) + ": " + error.message());
    }
}

} // namespace

fs::path stateFolder() {
    // Only an absolute path counts, as for every XDG base folder.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && fs::path(state).is_absolute())
        return fs::path(state) / "ddhost";
#ifdef _WIN32
    // An empty LOCALAPPDATA or HOME counts as unset.
    if (const char* local = std::getenv("LOCALAPPDATA"); local && *local) return fs::path(local) / "ddhost";
#else
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local" / "state" / "ddhost";
#endif
    throw wb::UsageError("the simulated transmitter keeps its state in $XDG_STATE_HOME/ddhost or "
                         "~/.local/state/ddhost: set XDG_STATE_HOME or HOME");
}

DefaultDeviceLock::DefaultDeviceLock(std::ostream& notices) {
    const auto file = defaultDeviceFile();
    makeFolder(file.parent_path());
    // A held lock is first tried without waiting, so the notice is written once, and only when
    // there is a wait.
    try {
        try {
            lock_.emplace(file.string());
        } catch (const ports::FileInUse&) {
            notices << "ddhost: waiting for the simulated transmitter: another ddhost command is using it"
                    << std::endl;
            lock_.emplace(file.string(), ports::FileLock::Wait::Yes);
        }
    } catch (const std::runtime_error& e) {
        // Any failure to take the lock, waiting or not, is reported as an OutputError about the
        // state.
        throw OutputError(std::string("the simulated transmitter's state: ") + e.what());
    }
}

fs::path defaultDeviceFile() { return stateFolder() / "sim-device.json"; }

std::unique_ptr<hart::Transport> defaultDeviceLine(std::ostream& notices) {
    return std::make_unique<sim::InProcessLink>(std::make_unique<KeptTransmitter>(notices));
}

fs::path resetDefaultDevice(std::ostream& notices) {
    // Held while the file is removed, so no command is using the device meanwhile.
    DefaultDeviceLock lock(notices);
    const fs::path file = defaultDeviceFile();
    std::error_code error;
    // A file already absent is no error for remove, so a reset twice in a row succeeds.
    fs::remove(file, error);
    if (error) throw OutputError("cannot remove " + wb::inQuotes(file.string()) + ": " + error.message());
    return file;
}

} // namespace ddhost
