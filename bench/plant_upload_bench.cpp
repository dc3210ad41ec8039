// A plant uploaded in parallel over HART-IP: simulated transmitters behind a
// simulated server in a second process, paced as real lines at a higher rate
// so that the run stays short, and 'upload --all' in this process. Compares
// the wall time with the busiest line's own time (devices on one line cannot
// overlap, so no upload of the plant can be faster) and with the time of the
// same uploads one after another; counts this process's CPU per device.
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include "tests/ddhost_process.h"
#include "tools/ddhost/cli.h"

namespace {

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A folder of its own for the files and the history, removed at the end.
struct ScratchFolder {
    ScratchFolder() : path(std::filesystem::temp_directory_path() / ("dd-plant-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(path / "plant");
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

void PlantUploadOverHartIp(benchmark::State& state) {
    const auto devices = std::to_string(state.range(0));
    const auto pace = std::to_string(state.range(1));
    double wall = 0, cpu = 0, busiestLine = 0, allLines = 0;
    for (auto _ : state) {
        ScratchFolder scratch;
        testing_support::DdhostProcess server(
            {"sim", "--hart-ip", "--listen", "127.0.0.1:0", "--devices", devices, "--pace", pace});
        const auto& listening = server.firstLine(); // "udp 127.0.0.1:PORT"
        if (!listening.starts_with("udp ")) {
            state.SkipWithError("the simulated server did not start");
            return;
        }
        std::ostringstream out, err;
        const double cpuBefore = cpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        const int status = ddhost::run({"upload", "--all", "--device", "hartip:" + listening.substr(4), "--out",
                                        (scratch.path / "plant").string(), "--store",
                                        "sqlite:" + (scratch.path / "history.db").string()},
                                       out, err);
        wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu = cpuSeconds() - cpuBefore;
        if (status != 0) {
            state.SkipWithError(("upload --all failed: " + err.str()).c_str());
            return;
        }
        // "busiest line: 1, 11.384 s of line time at 38400 bit/s; all lines 75.895 s"
        server.stop(SIGINT);
        const auto summary = server.rest();
        std::smatch figures;
        if (!std::regex_search(summary, figures,
                               std::regex(R"(busiest line: \d+, ([0-9.]+) s of line time.*; all lines ([0-9.]+) s)"))) {
            state.SkipWithError(("no line times from the server: " + summary).c_str());
            return;
        }
        busiestLine = std::stod(figures[1]);
        allLines = std::stod(figures[2]);
    }
    state.counters["wall_s"] = wall;
    state.counters["busiest_line_s"] = busiestLine;
    state.counters["times_line_limit"] = wall / busiestLine;
    state.counters["one_after_another_s"] = allLines;
    state.counters["times_faster_than_one_after_another"] = allLines / wall;
    state.counters["host_cpu_ms_a_device"] = 1000 * cpu / static_cast<double>(state.range(0));
}
// 100 transmitters on 7 lines, at 32 times the speed of 1200 bit/s.
BENCHMARK(PlantUploadOverHartIp)->Args({100, 38400})->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace
