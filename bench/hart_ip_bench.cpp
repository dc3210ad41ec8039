// The simulated HART-IP plant: what 1000 transmitters behind one I/O system
// take in memory, asleep and once they answered.
#include <malloc.h>

#include <memory>

#include <benchmark/benchmark.h>

#include "sim/hart_ip/gateway.h"
#include "sim/numbered_transmitter.h"

namespace {

constexpr double kMiB = 1024.0 * 1024.0;

double heapInUse() { return static_cast<double>(mallinfo2().uordblks); }

hart::Frame identityRequest(std::size_t number) {
    hart::Frame frame;
    frame.address.unique = hart::LongAddress{90, 195, sim::numberedDeviceId(number)};
    return frame;
}

// The I/O system, its gateway and the lines' threads for 1000 transmitters.
void HartIpPlantOf1000(benchmark::State& state) {
    double asleep = 0, perAwake = 0;
    for (auto _ : state) {
        const double before = heapInUse();
        sim::IoSystemOptions options;
        options.devices = 1000;
        options.bitRate = 0;
        auto io = std::make_unique<sim::IoSystem>(options);
        auto gateway = std::make_unique<sim::Gateway>(*io, sim::GatewayLimits{}, false);
        asleep = heapInUse() - before;
        // One line's transmitters brought to life.
        for (std::size_t number = 1; number <= sim::kDevicesPerLine; ++number)
            benchmark::DoNotOptimize(io->transact(0, identityRequest(number)));
        perAwake = (heapInUse() - before - asleep) / static_cast<double>(sim::kDevicesPerLine);
    }
    state.counters["asleep_MiB"] = asleep / kMiB;
    state.counters["per_awake_transmitter_MiB"] = perAwake / kMiB;
    state.counters["all_awake_MiB"] = (asleep + 1000 * perAwake) / kMiB;
}
BENCHMARK(HartIpPlantOf1000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
