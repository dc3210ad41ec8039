/*
 * Maps text a user typed to an enumeration value by comparing it with each entry's description in
 * a language, and builds the list of entries a message offers instead. An exact match wins over
 * matches that ignore letter case, and several case-only matches raise UsageError. The variable's
 * type must already be evaluated, because both functions read its enumeration entries and their
 * descriptions.
 */
#include "workbench/enumeration_entry.h"

#include <vector>

#include "workbench/input_text.h"
#include "workbench/value_input.h"
#include "workbench/value_text.h"
#include "workbench/variable_objects.h"
#include "workbench/workbench.h"

namespace wb {

namespace {

// Letters of ASCII and of Latin-1 (as UTF-8) in lower case: the letters the
// descriptions are written in. Other characters stay as they are.
std::string folded(std::string_view text) {
    // Works on a copy byte by byte; each multi-byte character other than the Latin-1 ones passes
    // through unchanged.
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        auto& c = reinterpret_cast<unsigned char&>(out[i]);
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<unsigned char>(c - 'A' + 'a');
        } else if (c == 0xC3 && i + 1 < out.size()) {
            auto& next = reinterpret_cast<unsigned char&>(out[++i]);
            // Shifts upper-case À (0xC3 0x80) through Þ (0xC3 0x9E) to à (0xC3 0xA0) through þ;
            // 0x97 is the multiplication sign ×, which has no lower case and stays.
            if (next >= 0x80 && next <= 0x9E && next != 0x97) next = static_cast<unsigned char>(next + 0x20);
        }
    }
    return out;
}

} // namespace

std::optional<std::int32_t> enumerationEntry(const VariableObject& variable, std::string_view text,
                                             const std::string& language) {
    const auto* type = dynamic_cast<const VariableTypeObject*>(variable.type.get());
    if (!type || text.empty()) return std::nullopt;
    // The text is folded once; each description is folded inside the loop.
    const std::string wanted = folded(text);
    std::vector<std::pair<std::int32_t, std::string>> alike;
    for (const auto& [key, entry] : type->enums.entries) {
        const std::string description = valueText(variable, key, language);
        // An exact match returns at once, even after case-only matches were collected, so "MG/L"
        // picks the entry written "MG/L" although "mg/l" also folds to it.
        if (description == text) return key;
        if (folded(description) == wanted) alike.emplace_back(key, description);
    }
    // No case-only match gives nothing, and exactly one gives that entry. With two, for example
    // "Mg/L" against "mg/l" and "MG/L", the error below names both.
    if (alike.size() <= 1) return alike.empty() ? std::nullopt : std::optional(alike.front().first);
    std::string names;
    for (const auto& [key, description] : alike) names += (names.empty() ? "" : ", ") + inQuotes(description);
    throw UsageError(inQuotes(text) + " matches several entries of " + variable.name() +
                     " when letter case is ignored (" + names + "): write it as shown");
}

std::string entryChoices(const std::string& name, const VariableObject& variable, const std::string& language) {
    const auto* type = dynamic_cast<const VariableTypeObject*>(variable.type.get());
    // An empty result means a variable without an evaluated type or without entries, so the caller
    // can omit the phrase.
    if (!type || type->enums.entries.empty()) return "";
    const auto& entries = type->enums.entries;
    // A long list would bury the message; show says it whole.
    if (entries.size() > kListedEntries)
        return "one of its " + std::to_string(entries.size()) + " entries ('ddhost show " + name +
               "' lists them)";
    std::string list;
    for (const auto& [key, entry] : entries)
        list += (list.empty() ? "" : ", ") + inQuotes(valueText(variable, key, language));
    // Descriptions appear in the order the entries are stored, each quoted and separated by ", ".
    return "one of the entries " + list;
}

std::optional<std::int32_t> declaredEnumerationEntry(const std::string& variable, std::string_view text,
                                                     const std::string& language) {
    const auto* object = declaredVariable(variable);
    // declaredVariable() returns null for a name that is no variable, and that becomes nothing
    // rather than an error.
    return object ? enumerationEntry(*object, text, language) : std::nullopt;
}

} // namespace wb
