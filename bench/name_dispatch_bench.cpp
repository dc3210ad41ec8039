// Name dispatch: the index the dispatchers use against a plain linear
// comparison of the names in declaration order, for single positions, for
// every declared name and for names that are not declared.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "items/commands/commands.h"
#include "items/menus/menus.h"
#include "items/methods/methods.h"
#include "items/variables/variables.h"

namespace {

// Walks the entries in declaration order and compares each name, so the cost grows with the name's
// position. A name that is not in the table costs a full pass and yields nullptr.
template <class Def>
const Def* linearFind(const dd::ItemTable<Def>& table, std::string_view name) {
    for (const Def* def : table.entries())
        if (def->name == name) return def;
    return nullptr;
}

// Owned copies, so that no lookup compares a name with itself by address.
template <class Def>
std::vector<std::string> declaredNames(const dd::ItemTable<Def>& table) {
    std::vector<std::string> names;
    for (const Def* def : table.entries()) names.emplace_back(def->name);
    return names;
}

// Builds probes near the declared names. Each variable name gives its upper-cased form and the
// name with "_x" appended, so "pv" gives "PV" and "pv_x". The empty string is added last, which
// makes 2N+1 probes from N variables.
std::vector<std::string> unknownNames() {
    std::vector<std::string> names;
    for (const auto& name : declaredNames(dd::variableTable())) {
        std::string upper = name;
        // Casting to unsigned char first keeps toupper defined for bytes above 127.
        for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        names.push_back(upper);
        names.push_back(name + "_x");
    }
    names.emplace_back("");
    return names;
}

void VariableAtPosition_Index(benchmark::State& state) {
    const auto& table = dd::variableTable();
    // The name at the chosen position is copied out of its entry before timing starts, so each
    // timed lookup is handed a separate string with the same text.
    const std::string name(table.entries()[static_cast<std::size_t>(state.range(0))]->name);
    for (auto _ : state) benchmark::DoNotOptimize(table.find(name));
}

void VariableAtPosition_Linear(benchmark::State& state) {
    const auto& table = dd::variableTable();
    const std::string name(table.entries()[static_cast<std::size_t>(state.range(0))]->name);
    for (auto _ : state) benchmark::DoNotOptimize(linearFind(table, name));
}

// Looks up every name once per iteration and discards the results through DoNotOptimize. Items
// processed is iterations times the name count, so the report gives a rate per lookup.
template <class Table, class Lookup>
void eachName(benchmark::State& state, const Table& table, const std::vector<std::string>& names,
              Lookup lookup) {
    for (auto _ : state)
        for (const auto& name : names) benchmark::DoNotOptimize(lookup(table, name));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * names.size()));
}

// Generic lambdas let one eachName serve every table type: the index path calls the table's own
// find, and the linear path calls linearFind.
const auto indexLookup = [](const auto& table, const std::string& name) { return table.find(name); };
const auto linearLookup = [](const auto& table, const std::string& name) { return linearFind(table, name); };

template <class Table>
void EveryDeclaredName_Index(benchmark::State& state, const Table& table) {
    eachName(state, table, declaredNames(table), indexLookup);
}
template <class Table>
void EveryDeclaredName_Linear(benchmark::State& state, const Table& table) {
    eachName(state, table, declaredNames(table), linearLookup);
}

void UnknownNames_Index(benchmark::State& state) {
    eachName(state, dd::variableTable(), unknownNames(), indexLookup);
}
void UnknownNames_Linear(benchmark::State& state) {
    eachName(state, dd::variableTable(), unknownNames(), linearLookup);
}

} // namespace

// Positions 0 to 7 one by one, then spread out to 193, which needs a variable table of at least
// 194 entries.
BENCHMARK(VariableAtPosition_Index)->DenseRange(0, 7)->Arg(10)->Arg(50)->Arg(100)->Arg(150)->Arg(193);
BENCHMARK(VariableAtPosition_Linear)->DenseRange(0, 7)->Arg(10)->Arg(50)->Arg(100)->Arg(150)->Arg(193);
BENCHMARK_CAPTURE(EveryDeclaredName_Index, variables, dd::variableTable());
BENCHMARK_CAPTURE(EveryDeclaredName_Linear, variables, dd::variableTable());
BENCHMARK_CAPTURE(EveryDeclaredName_Index, commands, dd::commandTable());
BENCHMARK_CAPTURE(EveryDeclaredName_Linear, commands, dd::commandTable());
BENCHMARK_CAPTURE(EveryDeclaredName_Index, menus, dd::menuTable());
BENCHMARK_CAPTURE(EveryDeclaredName_Linear, menus, dd::menuTable());
BENCHMARK_CAPTURE(EveryDeclaredName_Index, methods, dd::methodTable());
BENCHMARK_CAPTURE(EveryDeclaredName_Linear, methods, dd::methodTable());
BENCHMARK(UnknownNames_Index);
BENCHMARK(UnknownNames_Linear);
