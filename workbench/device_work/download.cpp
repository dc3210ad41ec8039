#include "workbench/device_work/download.h"

#include <algorithm>
#include <exception>
#include <map>
#include <set>

#include "common/item_kind.h"
#include "workbench/device_work/identity.h"
#include "workbench/device_work/variable_state.h"
#include "workbench/export.h"

namespace wb {

namespace {

// Kahn's order over "before" edges; the first declared of the ready ones
// goes first, and a cycle is broken at its first declared member.
std::vector<std::size_t> writeOrder(std::size_t count, const std::vector<std::set<std::size_t>>& before) {
    std::vector<std::size_t> order, waiting(count, 0);
    for (const auto& successors : before)
        for (auto successor : successors) ++waiting[successor];
    std::vector<bool> done(count, false);
    while (order.size() < count) {
        std::size_t next = count;
        for (std::size_t i = 0; i < count && next == count; ++i)
            if (!done[i] && waiting[i] == 0) next = i;
        for (std::size_t i = 0; i < count && next == count; ++i)
            if (!done[i]) next = i;
        done[next] = true;
        order.push_back(next);
        for (auto successor : before[next])
            if (waiting[successor] > 0) --waiting[successor];
    }
    return order;
}

// The configuration's values a download may write: device variables some
// command writes, neither the access code nor a unit holder, that apply and
// are writable in the target.
Writes downloadable(const Catalog& catalog, Workbench& target, const Configuration& configuration) {
    Writes writes;
    for (const auto& [name, value] : configuration.values) {
        // Unit holders travel with the values they qualify; the access code is the download methods' own.
        if (!catalog.isDeviceVariable(name) || catalog.writesOf(name).empty() || catalog.hasClass(name, kUnitClass) ||
            dd::isAccessCodeVariable(name))
            continue;
        const auto state = evaluateVariable(target, name);
        if (state.valid && state.writable) writes.emplace_back(name, value);
    }
    return writes;
}

} // namespace

std::unique_ptr<Workbench> downloadTarget(const Configuration& configuration) {
    auto target = benchWith(configuration);
    target->setValue(std::string(dd::kAccessCodeVariable), dd::accessCodes().unlock);
    return target;
}

void checkDownload(const Catalog& catalog, const Configuration& configuration, const std::vector<DownloadStep>& steps) {
    auto target = downloadTarget(configuration);
    // Values it does not write still decide what the others mean.
    for (const auto& [name, value] : configuration.values) checkHolds(*target, name, value);
    Writes writes;
    for (const auto& step : steps) writes.emplace_back(step.variable, step.to);
    checkWrites(*target, catalog, writes, "the configuration's values");
}

std::vector<DownloadStep> downloadSteps(DeviceSession& session, const Configuration& configuration) {
    auto& bench = session.bench();
    // What may be written, what decides the attributes, and what a change
    // leaves stale, as the configuration has it.
    auto target = downloadTarget(configuration);
    std::vector<DownloadStep> steps;
    for (const auto& [name, value] : downloadable(session.catalog(), *target, configuration)) {
        auto variable = bench.find<VariableObject>(name, dd::kVariable);
        if (!sameOnWire(*variable, variable->currentValue, value))
            steps.push_back({name, variable->currentValue, value, std::nullopt, ""});
    }

    std::map<std::string, std::size_t> index;
    for (std::size_t i = 0; i < steps.size(); ++i) index[steps[i].variable] = i;
    std::vector<std::set<std::size_t>> before(steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        auto step = [&](const std::string& name) {
            const auto found = index.find(name);
            return found == index.end() || found->second == i ? std::nullopt : std::optional(found->second);
        };
        for (const auto& input : evaluateVariable(*target, steps[i].variable).inputs)
            if (auto first = step(input)) before[*first].insert(i);
        for (const auto& stale : staleAfter(*target, {steps[i].variable}).items)
            if (auto later = step(stale)) before[i].insert(*later);
    }
    std::vector<DownloadStep> ordered;
    for (auto i : writeOrder(steps.size(), before)) ordered.push_back(std::move(steps[i]));
    return ordered;
}

DownloadReport download(DeviceSession& session, const Configuration& configuration, bool dryRun,
                        const std::function<void(const DownloadStep&)>& each) {
    auto& bench = session.bench();
    DownloadReport report;
    if (auto foreign = foreignConfiguration(bench, configuration)) throw UsageError(*foreign);
    checkDownload(session.catalog(), configuration);
    session.readAll();
    report.steps = downloadSteps(session, configuration);
    checkDownload(session.catalog(), configuration, report.steps);
    if (dryRun || report.steps.empty()) return report;

    // The methods see the host's configuration, as a host holds it when it
    // downloads; then the store holds the device's values again, read anew
    // where they apply. The post-download method puts the device's own code
    // back on every way out.
    const auto device = snapshotOf(bench, session.catalog().deviceVariables());
    std::exception_ptr failure;
    try {
        for (const auto& [name, value] : configuration.values) bench.setValue(name, value);
        const bool prepared = session.runMethod(kPreDownloadMethod);
        for (const auto& [name, value] : device) bench.setValue(name, value);
        if (!prepared) {
            report.stopped = std::string(kPreDownloadMethod) + " ended through its abort methods";
        } else {
            session.markStale(session.catalog().deviceVariables());
            session.readAll();
            report.steps = downloadSteps(session, configuration);
            for (auto& step : report.steps) {
                if (sameOnWire(*bench.find<VariableObject>(step.variable, dd::kVariable),
                               heldValue(bench, step.variable), step.to))
                    continue; // an earlier step brought it there
                try {
                    step.result = writeVariable(session, step.variable, step.to, WriteKind::Download);
                } catch (const UsageError& e) {
                    step.refused = e.what();
                }
                if (each) each(step);
            }
        }
    } catch (const SessionStopped& e) {
        report.stopped = e.what();
        report.interrupted = e.interrupted();
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        session.runMethodToItsEnd(kPostDownloadMethod);
    } catch (...) {
        if (!failure) throw;
    }
    if (failure) std::rethrow_exception(failure);
    return report;
}

} // namespace wb
