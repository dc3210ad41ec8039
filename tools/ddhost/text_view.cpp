/*
 * Prints an exported item's JSON as indented text. printItem prints the name and kind, hands
 * variables to printVariable and walks other attributes with print. print writes an object's keys
 * one per line and puts a list of scalars or pairs on one comma-joined line. It shows other arrays
 * as "-" entries and scalars through scalar. Each value is printed with the key it sits under, so
 * texts inside lists are still shown in the chosen language.
 */
#include "tools/ddhost/text_view.h"

#include <set>
#include <string_view>

#include "tools/ddhost/variable_view.h"
#include "workbench/language.h"

namespace ddhost {

namespace {

// Attributes that hold multi-language texts.
bool isText(std::string_view key) {
    static const std::set<std::string_view> texts = {"label", "help", "description",
                                                     "constant_unit"};
    return texts.count(key) > 0;
}

std::string scalar(const wb::Json& value, std::string_view key, const std::string& language) {
    if (value.is_null()) return "(none)";
    if (value.is_string()) {
        const auto text = value.get<std::string>();
        // An empty string is shown as "" so that it differs from a missing value.
        if (text.empty()) return "\"\"";
        return isText(key) ? wb::selectLanguage(text, language) : text;
    }
    return value.dump();
}

bool allScalars(const wb::Json& list) {
    for (const auto& v : list)
        if (v.is_structured() && !(v.is_array() && v.size() == 2 && v[0].is_string())) return false;
    return true;
}

void print(const wb::Json& value, std::string_view key, const std::string& language, int depth,
           std::ostream& out) {
    // Two spaces per level; inline values are printed with depth 0 and no indent.
    const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    if (value.is_object()) {
        for (const auto& [k, v] : value.items()) {
            // An empty array passes allScalars and is printed inline as "(empty)"; an empty object
            // gets the heading with " (empty)" and nothing under it.
            if (v.is_structured() && !(v.is_array() && allScalars(v))) {
                out << indent << k << ":" << (v.empty() ? " (empty)" : "") << "\n";
                print(v, k, language, depth + 1, out);
            } else {
                out << indent << k << ": ";
                print(v, k, language, 0, out);
            }
        }
    } else if (value.is_array() && allScalars(value)) {
        std::string line;
        for (const auto& v : value) {
            if (!line.empty()) line += ", ";
            line += v.is_array() ? v[0].get<std::string>() : scalar(v, key, language);
        }
        out << (line.empty() ? "(empty)" : line) << "\n";
    } else if (value.is_array()) {
        for (const auto& v : value) {
            out << indent << "-\n";
            print(v, key, language, depth + 1, out);
        }
    } else {
        out << scalar(value, key, language) << "\n";
    }
}

} // namespace

void printItem(const wb::Json& item, const std::string& language, std::ostream& out) {
    out << item["name"].get<std::string>() << " (" << item["kind"].get<std::string>() << ")\n";
    const auto& attributes = item["attributes"];
    if (item["kind"] == "variable") {
        printVariable(attributes, language, out);
    } else {
        // print writes nothing for an empty object, so the note stands in for it.
        if (attributes.empty()) out << "  no attributes set\n";
        print(attributes, "", language, 1, out);
    }
    if (item.contains("trace"))
        for (const auto& message : item["trace"]) out << "  trace: " << message.get<std::string>() << "\n";
}

} // namespace ddhost
