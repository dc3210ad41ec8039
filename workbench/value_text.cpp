/*
 * Turns evaluated variables into the text a person reads: labels, values, set bits and units, with
 * descriptions taken in the requested language. A value is first matched against the type's
 * enumeration and then its bit-enumeration entries, and only then printed through the variable's
 * printf-style display format. A unit comes from the variable's constant unit, or from the unit
 * relations among the workbench's items, which are evaluated and collected again on every lookup.
 * The unit variable's entry for the code is then respelled through the published unit table, so
 * that one unit reads the same across variables. unitsThen lets a caller use unit values from when
 * a value was read instead of the store's current ones.
 */
#include "workbench/value_text.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>

#include "common/access_codes.h"
#include "common/item_kind.h"
#include "workbench/array_objects.h"
#include "workbench/export.h"
#include "workbench/host_words.h"
#include "workbench/language.h"

namespace wb {

namespace {

// Name of the variable whose enumeration serves as the published unit table; where no such
// variable exists, units are shown as found.
constexpr const char* kUnitTable = "units_code";

// Null when the type is not this workbench's own VariableTypeObject, and callers then skip every
// entry lookup.
const VariableTypeObject* typeOf(const VariableObject& variable) {
    return dynamic_cast<const VariableTypeObject*>(variable.type.get());
}

// EnumEntry gets EnumEntryObject, any other entry type BitEnumEntryObject; an entry of another
// class, or one without a description, yields empty text.
template <class Entry>
std::string descriptionOf(const host::Ptr<Entry>& entry, const std::string& language) {
    auto own = std::dynamic_pointer_cast<std::conditional_t<std::is_same_v<Entry, host::EnumEntry>, EnumEntryObject,
                                                            BitEnumEntryObject>>(entry);
    return own ? selectLanguage(own->description.value_or(""), language) : "";
}

// A conversion specification with or without its leading percent sign.
std::string formatted(std::string format, double number) {
    // "" becomes "%G" and a bare "5.2f" becomes "%5.2f".
    if (format.empty()) format = "%G";
    if (format[0] != '%') format = "%" + format;
    // The last character picks the argument type given to snprintf: 'u' and 'd' get an int, any
    // other conversion gets the double. E.g. "%d" with 3.7 prints "3", while "%d" with 5e10 is
    // beyond int and prints "5E+10" through %G.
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

// HART's code tables give 250 to 253 to "not used", "none", "unknown" and
// "special": no unit.
bool isGenericCode(double code) { return code >= 250 && code <= 253; }

// Each unit relation's unit variable and the variables whose unit it holds.
std::vector<std::pair<std::string, std::vector<std::string>>> unitRelations(Workbench& bench) {
    std::vector<std::pair<std::string, std::vector<std::string>>> relations;
    for (const auto& item : bench.items().items()) {
        // Only unit relations count, and each is evaluated here so that its unit variable and
        // dependent list are filled.
        if (item->kind() != dd::kUnitRelation) continue;
        evaluateItem(bench, *item);
        const auto& relation = static_cast<const UnitRelationObject&>(*item);
        auto dependents = std::dynamic_pointer_cast<RelationItemListObject>(relation.dependentItems.value_or(nullptr));
        // A relation whose dependents are not this workbench's list class, or that names no unit
        // variable, contributes nothing.
        if (!dependents || !relation.unitVariable) continue;
        // Only names are kept; the kinds that refOf also returns are dropped.
        auto& names = relations.emplace_back(refOf(*relation.unitVariable).first, std::vector<std::string>{}).second;
        for (const auto& ref : dependents->entries) names.push_back(refOf(ref).first);
    }
    return relations;
}

std::optional<std::string> unitVariableOf(Workbench& bench, const std::string& variable) {
    // The first relation listing the variable wins.
    for (const auto& [unit, dependents] : unitRelations(bench))
        if (std::find(dependents.begin(), dependents.end(), variable) != dependents.end()) return unit;
    return std::nullopt;
}

// The description of a variable's enumeration entry for a code; empty where it has none.
std::string entryText(Workbench& bench, const std::string& variable, double code, const std::string& language) {
    auto object = bench.find<VariableObject>(variable, dd::kVariable);
    if (!object) return "";
    // The type and its entries exist only after evaluation.
    bench.ensureEvaluated(*object);
    if (const auto* type = typeOf(*object))
        for (const auto& [key, entry] : type->enums.entries)
            if (key == code) return descriptionOf(entry, language);
    return "";
}

// The published unit table's symbol for a code the description spells its
// own way in a unit variable ("degC" where it writes "°C") becomes the
// description's spelling, so that one unit reads the same everywhere.
std::string ownSpelling(Workbench& bench, const std::string& unit, const std::string& language) {
    auto table = bench.find<VariableObject>(kUnitTable, dd::kVariable);
    if (unit.empty() || !table) return unit;
    bench.ensureEvaluated(*table);
    const auto* tableType = typeOf(*table);
    if (!tableType) return unit;
    // For each table entry whose description equals the unit text, the first unit variable, in
    // relation order, with an entry under the same code gives the spelling. E.g. table code c
    // reads "degC"; a unit variable whose entry c reads "°C" turns "degC" into "°C".
    for (const auto& [code, entry] : tableType->enums.entries) {
        if (descriptionOf(entry, language) != unit) continue;
        for (const auto& [holder, dependents] : unitRelations(bench))
            if (auto spelled = entryText(bench, holder, code, language); !spelled.empty()) return spelled;
    }
    return unit;
}

} // namespace

std::string labelText(const VariableObject& variable, const std::string& language) {
    const auto text = selectLanguage(variable.label.value_or(""), language);
    // A label with no text in the language falls back to the item name.
    return text.empty() ? variable.name() : text;
}

std::string valueText(const VariableObject& variable, const host::Variant& value, const std::string& language) {
    // No value gives "-" before any other check, the access code included.
    if (value.isEmpty()) return "-";
    if (dd::isAccessCodeVariable(variable.name()))
        return word(value.isNumber() && value.toNumber() == dd::accessCodes().unlock ? Word::Unlocked : Word::Locked,
                    language);
    // Stored text is shown as is, without entry lookup or format.
    if (const auto* text = value.get<std::string>()) return *text;
    const auto* type = typeOf(variable);
    if (type) {
        const double number = value.toNumber();
        // The first equal key wins; an entry without a description gives empty text, not the
        // number.
        for (const auto& [key, entry] : type->enums.entries)
            if (key == number) return descriptionOf(entry, language);
        for (const auto& [key, entry] : type->bitEnums.entries)
            if (key == number) return descriptionOf(entry, language);
    }
    // Without a type or a display format the number prints with %G.
    return formatted(type ? type->displayFormat.value_or("%G") : "%G", value.toNumber());
}

std::vector<std::string> bitTexts(const VariableObject& variable, std::int64_t value, const std::string& language) {
    std::vector<std::string> texts;
    if (const auto* type = typeOf(variable))
        for (const auto& [bit, entry] : type->bitEnums.entries)
            if (bit != 0 && (value & bit) == bit) texts.push_back(descriptionOf(entry, language));
    return texts;
}

std::string unitText(Workbench& bench, const std::string& variable, const std::string& language,
                     const UnitValues& unitsThen) {
    auto object = bench.find<VariableObject>(variable, dd::kVariable);
    if (!object) return "";
    // A constant unit wins over any unit relation.
    if (object->constantUnit) return ownSpelling(bench, selectLanguage(*object->constantUnit, language), language);
    const auto unitVariable = unitVariableOf(bench, variable);
    if (!unitVariable) return "";
    auto unit = bench.find<VariableObject>(*unitVariable, dd::kVariable);
    if (!unit) return "";
    const auto then = unitsThen.find(*unitVariable);
    // A value in unitsThen overrides the unit variable's current value, so an earlier reading
    // keeps the unit it was read in.
    const host::Variant& code = then != unitsThen.end() ? then->second : unit->currentValue;
    // A missing, non-numeric or 250 to 253 code names no unit.
    if (code.isEmpty() || !code.isNumber() || isGenericCode(code.toNumber())) return "";
    // Only an entry names a unit; a code the entries lack is no unit to show.
    return ownSpelling(bench, entryText(bench, *unitVariable, code.toNumber(), language), language);
}

std::string valueWithUnit(Workbench& bench, const VariableObject& variable, const host::Variant& value,
                          const std::string& language, const UnitValues& unitsThen) {
    auto text = valueText(variable, value, language);
    // No value gets no unit, so "-" stands alone.
    if (value.isEmpty()) return text;
    if (const auto unit = unitText(bench, variable.name(), language, unitsThen); !unit.empty()) text += " " + unit;
    return text;
}

} // namespace wb
