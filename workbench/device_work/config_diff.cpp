/*
 * Compares two configurations in declaration order, giving each side a store of its own so that
 * labels, formats and units are evaluated against that side's values. For each declared variable
 * that either side holds, it skips dynamic and host-internal variables and treats values with the
 * same wire bytes as equal. Each remaining difference is keyed by its English label and both value
 * texts. A later variable with the same key joins the earlier entry's alike list instead of making
 * a new entry.
 */
#include "workbench/device_work/config_diff.h"

#include <algorithm>
#include <tuple>

#include "common/item_kind.h"
#include "workbench/device_work/catalog.h"
#include "workbench/device_work/writing.h"
#include "workbench/export.h"
#include "workbench/host_words.h"
#include "workbench/value_text.h"

namespace wb {

namespace {

// One side: its values in a store of their own, where formats and units follow them.
struct Side {
    const Configuration& configuration;
    // Members initialize in declaration order, so configuration is already bound when the store is
    // built from it; putting bench first would build from an unbound reference.
    std::unique_ptr<Workbench> bench = benchWith(configuration);

    const host::Variant* value(const std::string& name) const { return configuration.find(name); }

    std::string text(const std::string& name, const std::string& language) {
        const auto* held = value(name);
        if (!held) {
            const auto& na = configuration.notApplicable;
            // Only names the configuration lists as not applicable read as the localized word; any
            // other missing value reads "-".
            return std::find(na.begin(), na.end(), name) != na.end() ? word(Word::NotApplicable, language) : "-";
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
    // The index of each key matches the index of its entry in differences, which the merge below
    // relies on.
    std::vector<std::tuple<std::string, std::string, std::string>> keys; // one a difference
    for (const auto& item : a.bench->items().items()) {
        if (item->kind() != dd::kVariable) continue;
        const auto name = item->name();
        const auto *va = a.value(name), *vb = b.value(name);
        if (!va && !vb) continue;
        auto variable = a.bench->find<VariableObject>(name, dd::kVariable);
        // Class bits and the label are evaluated in the left side's store only.
        evaluateItem(*a.bench, *variable);
        // Measured values change from one reading to the next; they are not configuration.
        if (classBitsOf(*variable).count(kDynamicClass) || isHostInternal(*variable)) continue;
        // A value held on one side only always counts as a difference; only two held values can
        // compare as the same bytes.
        if (va && vb && sameOnWire(*variable, *va, *vb)) continue;
        Difference difference{name, {}, labelText(*variable, language), a.text(name, language), b.text(name, language)};
        // The description's own label tells one setting under two names; translations may differ.
        auto key = std::make_tuple(labelText(*variable, "en"), difference.left, difference.right);
        const auto same = std::find(keys.begin(), keys.end(), key);
        if (same != keys.end()) {
            differences[static_cast<std::size_t>(same - keys.begin())].alike.push_back(name);
            continue;
        }
        keys.push_back(std::move(key));
        differences.push_back(std::move(difference));
    }
    return differences;
}

} // namespace wb
