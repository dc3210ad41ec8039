/*
 * Samples a device's labelled dynamic variables, either by reading them or from burst frames, and
 * switches burst mode on and off with the two burst commands. The constructor fixes the watched
 * names. sample and burstSample each mark those names stale, fetch them, and let taken collect
 * what became fresh. startBurst picks a burst command, writes it and then turns burst on;
 * stopBurst turns burst off. refusal_ carries the last refusal text from writeBurstSetting to the
 * caller that throws.
 */
#include "workbench/device_work/monitor.h"

#include <algorithm>

#include "common/item_kind.h"
#include "workbench/device_work/variable_state.h"
#include "workbench/variable_objects.h"

namespace wb {

namespace {

// The burst commands every HART device has, each writing one variable.
constexpr std::int32_t kWriteBurstCommand = 108, kBurstModeControl = 109;
constexpr std::int32_t kBurstOff = 0, kBurstOn = 1;

const CatalogEntry& burstSetting(const Catalog& catalog, std::int32_t command) {
    // Subcommand 0; the entry must be a write of exactly one variable, whose value the caller puts
    // in the store before the exchange.
    const auto* entry = catalog.find(command, 0);
    if (!entry || entry->operation != kWriteOperation || entry->requested.size() != 1)
        throw UsageError("the device description has no burst mode: command " + std::to_string(command) +
                         " does not write one variable");
    return *entry;
}

} // namespace

Monitor::Monitor(DeviceSession& session) : session_(session) {
    // What a person watches: the dynamic variables the description gives a label.
    for (const auto& name : session.catalog().deviceVariables()) {
        if (!session.catalog().hasClass(name, kDynamicClass)) continue;
        const auto variable = session.bench().find<VariableObject>(name, dd::kVariable);
        // Evaluating first gives a label that depends on other values its current text before it
        // is tested.
        session.bench().ensureEvaluated(*variable);
        if (!variable->label.value_or("").empty()) variables_.push_back(name);
    }
}

Sample Monitor::sample() {
    // Marking stale first means isFresh in taken holds only for what this read brought.
    session_.markStale(variables_);
    Sample sample;
    try {
        const auto report = session_.read(variables_);
        sample.notApplicable = report.notApplicable;
        sample.unavailable = report.unavailable;
    } catch (const SessionStopped& e) {
        // A user's interruption propagates; any other stop gives a sample with only the time and
        // the reason.
        if (e.interrupted()) throw;
        sample.time = utcNow();
        sample.missing = e.what();
        return sample;
    }
    return taken(std::move(sample));
}

Sample Monitor::taken(Sample sample) const {
    sample.time = utcNow();
    for (const auto& name : variables_)
        if (session_.isFresh(name))
            sample.values.emplace_back(name, heldValue(session_.bench(), name));
    sample.deviceStatus = session_.deviceStatus();
    return sample;
}

std::int32_t Monitor::burstCommand() const {
    const auto& catalog = session_.catalog();
    // The burst command variable enumerates commands; the read command among them that carries the
    // most watched variables wins, ties go to the earlier entry, and one carrying none is never
    // chosen.
    const auto state = evaluateVariable(session_.bench(), burstSetting(catalog, kWriteBurstCommand).requested.front());
    const auto& type = dynamic_cast<const VariableTypeObject&>(*state.object->type);
    std::optional<std::int32_t> best;
    std::ptrdiff_t most = 0;
    for (const auto& [command, entry] : type.enums.entries) {
        const auto* read = catalog.find(command, 0);
        if (!read || read->operation != kReadOperation) continue;
        const auto carried = std::ranges::count_if(read->carried, [&](const std::string& name) {
            return std::ranges::find(variables_, name) != variables_.end();
        });
        if (carried > most) {
            best = command;
            most = carried;
        }
    }
    if (!best) throw UsageError("no burst command of the device description carries a measured value");
    return *best;
}

// False when the device refused the setting.
bool Monitor::writeBurstSetting(std::int32_t command, std::int32_t value, DeviceSession::OnStop onStop) {
    const auto& entry = burstSetting(session_.catalog(), command);
    session_.bench().setValue(entry.requested.front(), value);
    const auto reply = session_.exchange(entry, {}, onStop);
    // Response code 0, or a code the catalog types as a warning, counts as accepted; anything else
    // stores the device's response text in refusal_.
    if (reply.responseCode == 0) return true;
    const auto code = session_.catalog().responseCode(entry, reply.responseCode);
    if (code && isWarning(code->type)) return true;
    refusal_ = "the device refused command " + std::to_string(command) + ": " +
               session_.responseText(entry, reply.responseCode);
    return false;
}

void Monitor::startBurst() {
    const auto command = burstCommand();
    // The burst command is written before burst is switched on, so the device bursts the command
    // chosen here.
    if (!writeBurstSetting(kWriteBurstCommand, command, DeviceSession::OnStop::Refuse)) throw SessionStopped(refusal_);
    burstMayBeOn_ = true; // stays so where the device took it and its reply got lost
    burstMayBeOn_ = writeBurstSetting(kBurstModeControl, kBurstOn, DeviceSession::OnStop::Refuse);
    if (!burstMayBeOn_) throw SessionStopped(refusal_);
}

Sample Monitor::burstSample(std::chrono::milliseconds wait, bool fresh) {
    session_.markStale(variables_);
    Sample sample;
    if (!session_.listen(wait, fresh)) {
        sample.time = utcNow();
        const auto ms = wait.count();
        // 2000 ms reads "2 s", while 1500 ms stays "1500 ms".
        sample.missing = "no burst frame came within " +
                         (ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms");
        return sample;
    }
    // What the burst frame does not carry: not applicable now, or not given.
    for (const auto& name : variables_) {
        if (session_.isFresh(name)) continue;
        // Variables that are not valid now are listed as not applicable, apart from valid ones
        // that the frame simply lacks.
        if (!evaluateVariable(session_.bench(), name).valid) sample.notApplicable.push_back(name);
        else sample.unavailable.emplace(name, "not in the burst frame");
    }
    return taken(std::move(sample));
}

void Monitor::stopBurst() {
    // Passes OnStop::Proceed where startBurst passes Refuse; when the device refuses,
    // burstMayBeOn_ stays true.
    if (!writeBurstSetting(kBurstModeControl, kBurstOff, DeviceSession::OnStop::Proceed)) throw SessionStopped(refusal_);
    burstMayBeOn_ = false;
}

} // namespace wb
