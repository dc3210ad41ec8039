#include "workbench/device_work/monitor.h"

#include "common/item_kind.h"
#include "workbench/device_work/variable_state.h"
#include "workbench/variable_objects.h"

namespace wb {

Monitor::Monitor(DeviceSession& session) : session_(session) {
    // What a person watches: the dynamic variables the description gives a label.
    for (const auto& name : session.catalog().deviceVariables()) {
        if (!session.catalog().hasClass(name, kDynamicClass)) continue;
        const auto variable = session.bench().find<VariableObject>(name, dd::kVariable);
        if (!variable->label.value_or("").empty()) variables_.push_back(name);
    }
}

Sample Monitor::sample() {
    session_.markStale(variables_);
    const auto report = session_.read(variables_);
    Sample sample;
    sample.notApplicable = report.notApplicable;
    sample.unavailable = report.unavailable;
    sample.time = utcNow();
    for (const auto& name : variables_)
        if (session_.isFresh(name))
            sample.values.emplace_back(name, heldValue(session_.bench(), name));
    sample.deviceStatus = session_.deviceStatus();
    return sample;
}

} // namespace wb
