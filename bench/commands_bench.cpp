// Command evaluation: one ComputeCmdAttrs on a declared store, for the
// largest command and for one that navigates the dynamic variables.
#include <string>

#include <benchmark/benchmark.h>

#include "allocation_counter.h"

#include "common/item_kind.h"
#include "workbench/command_objects.h"
#include "workbench/workbench.h"

namespace {

void ComputeCmdAttrs(benchmark::State& state, const std::string& name) {
    wb::Workbench bench;
    bench.declareAll();
    auto obj = bench.find<wb::CommandObject>(name, dd::kCommand);
    std::size_t transactions = 0;
    std::size_t allocations = 0;
    for (auto _ : state) {
        const std::size_t before = bench::allocations();
        benchmark::DoNotOptimize(bench.server().ComputeCmdAttrs(bench.kernel(), bench.model(), name, obj));
        // The routine appends to the list it is given; each call gets it empty, as declared.
        state.PauseTiming();
        allocations = bench::allocations() - before;
        transactions = obj->transactions->entries.size();
        obj->transactions->entries.clear();
        state.ResumeTiming();
    }
    state.counters["transactions"] = static_cast<double>(transactions);
    state.counters["allocations"] = static_cast<double>(allocations);
}

} // namespace

BENCHMARK_CAPTURE(ComputeCmdAttrs, write_member_of_variable_array_1, "write_member_of_variable_array_1");
BENCHMARK_CAPTURE(ComputeCmdAttrs, read_dynamic_variables_and_pv_current, "read_dynamic_variables_and_pv_current");
