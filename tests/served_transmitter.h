#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "common/access_codes.h"
#include "ports/posix_port.h"
#include "sim/serve.h"
#include "sim/simulator.h"

namespace testing_support {

// A simulated transmitter on a pseudo-terminal in this process, as 'ddhost
// sim --pty' serves one, with the faults of a fault spec; it falls silent
// after a number of replies if asked, and a test may change its answers.
class ServedTransmitter {
public:
    using Alter = std::function<void(const sim::Request&, sim::Answer&)>;

    explicit ServedTransmitter(std::optional<int> replies = std::nullopt, bool unlocked = false,
                               std::string_view faults = "", Alter alter = {})
        : transmitter_(optionsWith(faults)), altered_{transmitter_, std::move(alter)}, replies_(replies) {
        if (unlocked) {
            auto state = transmitter_.state();
            state.values["manu_alarm_enable_code"] = dd::accessCodes().unlock;
            transmitter_.restore(state);
        }
        server_ = std::thread([this] {
            sim::serve(
                terminal_.port(), altered_, stop_,
                [this](const hart::TraceEntry& entry) {
                    if (entry.sent && replies_ && --*replies_ <= 0) stop_ = true;
                },
                sim::LinePace{0});
        });
    }
    ~ServedTransmitter() {
        stop_ = true;
        server_.join();
    }
    ServedTransmitter(const ServedTransmitter&) = delete;
    ServedTransmitter& operator=(const ServedTransmitter&) = delete;

    std::string device() const { return "pty:" + terminal_.path(); }

private:
    static sim::Options optionsWith(std::string_view faults) {
        sim::Options options;
        options.faults = sim::parseFaults(faults);
        return options;
    }

    struct Altered final : sim::Transmitter {
        sim::Simulator& inner;
        Alter alter;
        Altered(sim::Simulator& transmitter, Alter change) : inner(transmitter), alter(std::move(change)) {}
        const sim::Identity& identity() const override { return inner.identity(); }
        sim::Answer answer(const sim::Request& request, sim::LinkTime now) override {
            auto answer = inner.answer(request, now);
            if (alter) alter(request, answer);
            return answer;
        }
    };

    sim::Simulator transmitter_;
    Altered altered_;
    ports::PseudoTerminal terminal_;
    std::optional<int> replies_;
    std::atomic<bool> stop_{false};
    std::thread server_;
};

} // namespace testing_support
