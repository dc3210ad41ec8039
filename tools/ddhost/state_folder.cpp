#include "tools/ddhost/state_folder.h"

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

fs::path defaultDeviceFile() { return stateFolder() / "sim-device.json"; }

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
