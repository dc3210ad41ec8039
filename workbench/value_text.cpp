#include "workbench/value_text.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "common/access_codes.h"
#include "common/item_kind.h"
#include "workbench/array_objects.h"
#include "workbench/export.h"
#include "workbench/language.h"

namespace wb {

namespace {

const VariableTypeObject* typeOf(const VariableObject& variable) {
    return dynamic_cast<const VariableTypeObject*>(variable.type.get());
}

template <class Entry>
std::string descriptionOf(const host::Ptr<Entry>& entry, const std::string& language) {
    auto own = std::dynamic_pointer_cast<std::conditional_t<std::is_same_v<Entry, host::EnumEntry>, EnumEntryObject,
                                                            BitEnumEntryObject>>(entry);
    return own ? selectLanguage(own->description.value_or(""), language) : "";
}

// A conversion specification with or without its leading percent sign.
std::string formatted(std::string format, double number) {
    if (format.empty()) format = "%G";
    if (format[0] != '%') format = "%" + format;
    const char conversion = format.back();
    char shown[64];
    if (conversion != 'u' && conversion != 'd')
        std::snprintf(shown, sizeof shown, format.c_str(), number);
    else if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max())
        std::snprintf(shown, sizeof shown, format.c_str(), static_cast<int>(number));
    else // beyond what an integer format shows: as it is
        std::snprintf(shown, sizeof shown, "%G", number);
    return shown;
}

} // namespace

std::string labelText(const VariableObject& variable, const std::string& language) {
    const auto text = selectLanguage(variable.label.value_or(""), language);
    return text.empty() ? variable.name() : text;
}

std::string valueText(const VariableObject& variable, const host::Variant& value, const std::string& language) {
    if (value.isEmpty()) return "-";
    if (dd::isAccessCodeVariable(variable.name()))
        return value.isNumber() && value.toNumber() == dd::accessCodes().unlock ? "unlocked" : "locked";
    if (const auto* text = value.get<std::string>()) return *text;
    const auto* type = typeOf(variable);
    if (type) {
        const double number = value.toNumber();
        for (const auto& [key, entry] : type->enums.entries)
            if (key == number) return descriptionOf(entry, language);
        for (const auto& [key, entry] : type->bitEnums.entries)
            if (key == number) return descriptionOf(entry, language);
    }
    return formatted(type ? type->displayFormat.value_or("%G") : "%G", value.toNumber());
}

std::vector<std::string> bitTexts(const VariableObject& variable, std::int64_t value, const std::string& language) {
    std::vector<std::string> texts;
    if (const auto* type = typeOf(variable))
        for (const auto& [bit, entry] : type->bitEnums.entries)
            if (bit != 0 && (value & bit) == bit) texts.push_back(descriptionOf(entry, language));
    return texts;
}

std::string unitText(Workbench& bench, const std::string& variable, const std::string& language) {
    auto object = bench.find<VariableObject>(variable, dd::kVariable);
    if (!object) return "";
    if (object->constantUnit) return selectLanguage(*object->constantUnit, language);
    for (const auto& item : bench.items().items()) {
        if (item->kind() != dd::kUnitRelation) continue;
        evaluateItem(bench, *item);
        const auto& relation = static_cast<const UnitRelationObject&>(*item);
        auto dependents = std::dynamic_pointer_cast<RelationItemListObject>(relation.dependentItems.value_or(nullptr));
        if (!dependents || !relation.unitVariable) continue;
        if (std::none_of(dependents->entries.begin(), dependents->entries.end(),
                         [&](const auto& ref) { return refOf(ref).first == variable; }))
            continue;
        auto unit = bench.find<VariableObject>(refOf(*relation.unitVariable).first, dd::kVariable);
        if (!unit || unit->currentValue.isEmpty()) return "";
        bench.ensureEvaluated(*unit);
        return valueText(*unit, unit->currentValue, language);
    }
    return "";
}

std::string valueWithUnit(Workbench& bench, const VariableObject& variable, const host::Variant& value,
                          const std::string& language) {
    auto text = valueText(variable, value, language);
    if (value.isEmpty()) return text;
    if (const auto unit = unitText(bench, variable.name(), language); !unit.empty()) text += " " + unit;
    return text;
}

} // namespace wb
