#include "workbench/device_work/config_diff.h"

#include <algorithm>

#include "common/item_kind.h"
#include "workbench/device_work/catalog.h"
#include "workbench/device_work/writing.h"
#include "workbench/export.h"
#include "workbench/value_text.h"

namespace wb {

namespace {

// One side: its values in a store of their own, where formats and units follow them.
struct Side {
    const Configuration& configuration;
    std::unique_ptr<Workbench> bench = benchWith(configuration);

    const host::Variant* value(const std::string& name) const { return configuration.find(name); }

    std::string text(const std::string& name, const std::string& language) {
        const auto* held = value(name);
        if (!held) {
            const auto& na = configuration.notApplicable;
            return std::find(na.begin(), na.end(), name) != na.end() ? "not applicable" : "-";
        }
        auto variable = bench->find<VariableObject>(name, dd::kVariable);
        evaluateItem(*bench, *variable);
        return valueWithUnit(*bench, *variable, *held, language);
    }
};

} // namespace

std::vector<Difference> compareConfigurations(const Configuration& left, const Configuration& right,
                                              const std::string& language) {
    Side a{left}, b{right};
    std::vector<Difference> differences;
    for (const auto& item : a.bench->items().items()) {
        if (item->kind() != dd::kVariable) continue;
        const auto name = item->name();
        const auto *va = a.value(name), *vb = b.value(name);
        if (!va && !vb) continue;
        auto variable = a.bench->find<VariableObject>(name, dd::kVariable);
        evaluateItem(*a.bench, *variable);
        // Measured values change from one reading to the next; they are not configuration.
        if (classBitsOf(*variable).count(kDynamicClass)) continue;
        if (va && vb && sameOnWire(*variable, *va, *vb)) continue;
        differences.push_back({name, labelText(*variable, language), a.text(name, language), b.text(name, language)});
    }
    return differences;
}

} // namespace wb
