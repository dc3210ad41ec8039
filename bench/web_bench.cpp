// The browser host's figures: the bytes of what a page loads (its files and
// the chart library), the time from a page's request to its first complete
// view of the device, and the CPU the host spends while two pages watch the
// trend, beside what the sampling alone costs.
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

#include "sim/in_process_link.h"
#include "sim/simulator.h"
#include "web/assets.h"
#include "web/device_hub.h"
#include "workbench/device_work/monitor.h"
#include "workbench/device_work/session.h"
#include "workbench/link_device.h"

namespace {

using namespace std::chrono_literals;

std::unique_ptr<wb::Device> simulatedTransmitter() {
    return std::make_unique<wb::LinkDevice>(std::make_unique<sim::InProcessLink>(std::make_unique<sim::Simulator>()));
}

// A page that waits for a message of one type.
class WaitingPage final : public web::PageLink {
public:
    explicit WaitingPage(std::string type) : type_("\"type\":\"" + std::move(type) + "\"") {}
    void send(const std::string& message) override {
        std::lock_guard lock(mutex_);
        if (message.find(type_) != std::string::npos) ++seen_;
        arrived_.notify_all();
    }
    void waitFor(int count) {
        std::unique_lock lock(mutex_);
        arrived_.wait(lock, [&] { return seen_ >= count; });
    }

private:
    std::string type_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    int seen_ = 0;
};

double processSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void BM_PageAssetBytes(benchmark::State& state) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const auto& asset : web::assets()) bytes += asset.bytes.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["KB"] = static_cast<double>(bytes) / 1024.0;
}
BENCHMARK(BM_PageAssetBytes);

// A server just started: connecting, the upload made on connect, then the
// page's first device view and menu.
void BM_FirstDeviceViewOfANewServer(benchmark::State& state) {
    for (auto _ : state) {
        web::DeviceHub hub(simulatedTransmitter(), {});
        auto page = std::make_shared<WaitingPage>("menu");
        hub.open(page);
        page->waitFor(1);
    }
}
BENCHMARK(BM_FirstDeviceViewOfANewServer)->Unit(benchmark::kMillisecond)->Iterations(3);

// A page opened on a server that has its device: hello, device, menu.
void BM_FirstDeviceViewOfAPage(benchmark::State& state) {
    web::DeviceHub hub(simulatedTransmitter(), {});
    hub.settle();
    for (auto _ : state) {
        auto page = std::make_shared<WaitingPage>("menu");
        const int id = hub.open(page);
        page->waitFor(1);
        hub.close(id);
    }
}
BENCHMARK(BM_FirstDeviceViewOfAPage)->Unit(benchmark::kMillisecond);

constexpr auto kWatch = 5s;

// CPU of the whole process per second of watching, in percent of one core.
void BM_TwoPagesWatchTheTrend(benchmark::State& state) {
    for (auto _ : state) {
        web::DeviceHub hub(simulatedTransmitter(), {});
        hub.settle();
        auto first = std::make_shared<WaitingPage>("sample");
        auto second = std::make_shared<WaitingPage>("sample");
        for (const auto& page : {first, second}) hub.receive(hub.open(page), R"({"type":"monitor.start"})");
        first->waitFor(1);
        const double cpu = processSeconds();
        std::this_thread::sleep_for(kWatch);
        state.counters["cpu_percent"] = (processSeconds() - cpu) / std::chrono::duration<double>(kWatch).count() * 100;
    }
}
BENCHMARK(BM_TwoPagesWatchTheTrend)->Unit(benchmark::kMillisecond)->Iterations(1);

// The line's own work for the same trend: one sample a second, nothing shown.
void BM_SamplingAloneForTheTrend(benchmark::State& state) {
    for (auto _ : state) {
        wb::Workbench bench;
        bench.declareAll();
        auto device = simulatedTransmitter();
        wb::DeviceSession session(bench, *device);
        session.connect(0);
        session.readAll();
        wb::Monitor monitor(session);
        const double cpu = processSeconds();
        const auto end = std::chrono::steady_clock::now() + kWatch;
        while (std::chrono::steady_clock::now() < end) {
            benchmark::DoNotOptimize(monitor.sample());
            std::this_thread::sleep_for(1s);
        }
        state.counters["cpu_percent"] = (processSeconds() - cpu) / std::chrono::duration<double>(kWatch).count() * 100;
    }
}
BENCHMARK(BM_SamplingAloneForTheTrend)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
