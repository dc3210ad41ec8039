// Reading a script stays linear in its length: scripts of a growing count of
// answers, the largest about 5.6 MB; the fitted complexity (BigO) shows
// whether a check made it quadratic.
#include <string>

#include <benchmark/benchmark.h>

#include "workbench/builtins/script.h"

namespace {

// A script of `answers` entries of 14 bytes each: 400,000 make 5.6 MB.
std::string scriptOf(std::int64_t answers) {
    std::string text = R"({"replies": [{"rc": 0}], "answers": [)";
    for (std::int64_t i = 0; i < answers; ++i) text += i == 0 ? R"({"value": 1})" : R"(, {"value": 1})";
    return text + "]}";
}

void ParseLargeScript(benchmark::State& state) {
    const std::string text = scriptOf(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(wb::parseScript(text));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    state.SetComplexityN(state.range(0));
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(ParseLargeScript)->RangeMultiplier(4)->Range(6'250, 400'000)->Complexity()->Unit(benchmark::kMillisecond);

} // namespace
