#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/access_codes.h"
#include "ports/posix_port.h"
#include "sim/faults.h"
#include "sim/serve.h"
#include "sim/simulator.h"

namespace testing_support {

// What a served transmitter does besides answering.
struct TransmitterSetup {
    bool unlocked = false;
    std::string faults;                // as --faults gives them
    std::optional<int> replies;        // falls silent after this many
    // Falls silent after the reply to a request of this command for which it
    // says true, asked on the serving thread.
    std::function<bool(std::uint8_t command)> lastReply;
    bool goneWhenSilent = false;       // then closes its terminal: the other side is gone
    std::function<void(std::uint8_t command)> heard; // each request, on the serving thread
    // Changes the transmitter's answers, on the serving thread.
    std::function<void(const sim::Request&, sim::Answer&)> alter;
};

inline TransmitterSetup withFaults(std::string faults) {
    TransmitterSetup setup;
    setup.faults = std::move(faults);
    return setup;
}

// A simulated transmitter on a pseudo-terminal in this process, as 'ddhost
// sim --pty' serves one. It can start unlocked, carry faults, fall silent
// after a number of replies and then go away altogether, have its answers
// changed, and it tells of every request it hears. It answers at once.
class ServedTransmitter {
public:
    using Setup = TransmitterSetup;

    ServedTransmitter() : ServedTransmitter(Setup()) {}
    explicit ServedTransmitter(Setup setup)
        : setup_(std::move(setup)), transmitter_(optionsOf(setup_)), altered_(transmitter_, setup_.alter) {
        if (setup_.unlocked) {
            auto state = transmitter_.state();
            state.values[std::string(dd::kAccessCodeVariable)] = dd::accessCodes().unlock;
            transmitter_.restore(state);
        }
        initial_ = transmitter_.state();
        path_ = terminal_->path();
        server_ = std::thread([this] {
            sim::serve(
                terminal_->port(), altered_, stop_,
                [this](const hart::TraceEntry& entry) {
                    if (!entry.sent && entry.frame) {
                        {
                            std::lock_guard lock(mutex_);
                            commands_.push_back(entry.frame->command);
                        }
                        if (setup_.heard) setup_.heard(entry.frame->command);
                    }
                    if (!entry.sent || !entry.frame) return;
                    if (setup_.replies && --*setup_.replies <= 0) stop_ = true;
                    if (setup_.lastReply && setup_.lastReply(entry.frame->command)) stop_ = true;
                },
                sim::LinePace{0});
            if (setup_.goneWhenSilent) terminal_.reset();
        });
    }
    ~ServedTransmitter() { stop(); }
    ServedTransmitter(const ServedTransmitter&) = delete;
    ServedTransmitter& operator=(const ServedTransmitter&) = delete;

    std::string device() const { return "pty:" + path_; }

    // The command numbers of the requests heard so far, in order.
    std::vector<std::uint8_t> commandsHeard() const {
        std::lock_guard lock(mutex_);
        return commands_;
    }

    // Stops serving; the transmitter's state then and as it started.
    sim::DeviceState stoppedState() {
        stop();
        return transmitter_.state();
    }
    const sim::DeviceState& initialState() const { return initial_; }

private:
    static sim::Options optionsOf(const Setup& setup) {
        sim::Options options;
        options.faults = sim::parseFaults(setup.faults);
        return options;
    }
    void stop() {
        stop_ = true;
        if (server_.joinable()) server_.join();
    }

    struct Altered final : sim::Transmitter {
        sim::Simulator& inner;
        std::function<void(const sim::Request&, sim::Answer&)> alter;
        Altered(sim::Simulator& transmitter, std::function<void(const sim::Request&, sim::Answer&)> change)
            : inner(transmitter), alter(std::move(change)) {}
        const sim::Identity& identity() const override { return inner.identity(); }
        sim::Answer answer(const sim::Request& request, sim::LinkTime now) override {
            auto answer = inner.answer(request, now);
            if (alter) alter(request, answer);
            return answer;
        }
        bool bursting() const override { return inner.bursting(); }
        std::optional<sim::Burst> burst(sim::LinkTime now) override { return inner.burst(now); }
    };

    Setup setup_;
    sim::Simulator transmitter_;
    Altered altered_;
    sim::DeviceState initial_;
    std::optional<ports::PseudoTerminal> terminal_{std::in_place};
    std::string path_;
    mutable std::mutex mutex_;
    std::vector<std::uint8_t> commands_;
    std::atomic<bool> stop_{false};
    std::thread server_;
};

} // namespace testing_support
