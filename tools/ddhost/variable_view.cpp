/*
 * Prints a variable's exported JSON attributes as indented heading and value lines for a person to
 * read. Each heading is a word in the chosen language, padded to a fixed column, and continuation
 * lines line up under the values. printVariable walks through label, help, unit, class bits, type,
 * handling, validity and action lists in that order, and hands the type object to printType.
 * printType shows kind and size, range, formats, enumeration and bit-enumeration entries, and
 * indexed-array details. The three maps turn known numeric codes into names; unknown codes print
 * as numbers.
 */
#include "tools/ddhost/variable_view.h"

#include <algorithm>
#include <map>

#include "workbench/host_words.h"
#include "workbench/language.h"

namespace ddhost {

namespace {

// A type code missing from this map prints as "code N" in printType.
const std::map<int, const char*> kTypeNames = {
    {0, "float"},       {2, "integer"}, {3, "unsigned"},     {4, "enumerated"}, {5, "bit-enumerated"},
    {6, "index"},       {7, "ASCII"},   {8, "packed ASCII"}, {11, "date"}};

// joined uses this map for a bit entry's status classes; a class not listed prints as its number.
const std::map<int, const char*> kStatusClasses = {
    {0, "hardware"},     {1, "software"},       {2, "process"},       {3, "mode"},
    {4, "data"},         {5, "miscellaneous"},  {7, "state"},         {8, "self-correcting"},
    {9, "correctable"},  {10, "uncorrectable"}, {13, "more status available"},
    {15, "ignore in temporary master"}};

const std::map<int, const char*> kOutputKinds = {{0, "dynamic variable"}, {2, "analog output"}, {3, "all outputs"}};

// Holds the stream and language for one printout. language_ is a reference, so the string passed
// in must outlive the Lines object, as it does in printVariable.
class Lines {
public:
    Lines(std::ostream& out, const std::string& language) : out_(out), language_(language) {}

    // A heading in the language, padded by characters, not bytes.
    void line(wb::Word heading, const std::string& value) {
        const auto key = word(heading);
        // Counts characters by skipping UTF-8 continuation bytes (10xxxxxx). A 6-byte heading with
        // one two-byte letter counts as 5 and gets 7 spaces to reach column 12. A heading of 12 or
        // more characters still gets one space.
        const auto shown = static_cast<std::size_t>(std::count_if(
            key.begin(), key.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
        out_ << "  " << key << std::string(shown < kKeyWidth ? kKeyWidth - shown : 1, ' ') << value << "\n";
    }
    // Continuation line, indented to the column where line puts its value.
    void more(const std::string& value) { out_ << "  " << std::string(kKeyWidth, ' ') << value << "\n"; }
    std::string word(wb::Word word) const { return wb::word(word, language_); }
    // The value must be a JSON string. An empty text prints as "" so the line is not left blank;
    // otherwise selectLanguage picks the part for the language.
    std::string text(const wb::Json& value) const {
        const auto raw = value.get<std::string>();
        return raw.empty() ? "\"\"" : wb::selectLanguage(raw, language_);
    }

private:
    static constexpr std::size_t kKeyWidth = 12;
    std::ostream& out_;
    const std::string& language_;
};

// A null number prints as -, so a range with no min shows "- .. 100".
std::string number(const wb::Json& value) { return value.is_null() ? "-" : value.dump(); }

// Each list element must be an integer. For example, [0, 6] with kStatusClasses gives "hardware,
// 6", since 6 is not in that map.
std::string joined(const wb::Json& list, const std::map<int, const char*>& names) {
    std::string result;
    for (const auto& v : list) {
        if (!result.empty()) result += ", ";
        auto it = names.find(v.get<int>());
        result += it == names.end() ? v.dump() : it->second;
    }
    return result;
}

void printType(const wb::Json& type, Lines& lines) {
    // Starts as "code N", or "code -" when there is no code, and is replaced by the map's name
    // when the code is known; code 2 with size 4 reads "integer, 4 bytes".
    std::string kind = "code " + number(type.value("code", wb::Json()));
    if (type.contains("code"))
        if (auto it = kTypeNames.find(type["code"].get<int>()); it != kTypeNames.end()) kind = it->second;
    if (type.contains("size")) kind += ", " + type["size"].dump() + " byte" + (type["size"] == 1 ? "" : "s");
    lines.line(wb::Word::Type, kind);
    // The Range line prints when either bound exists; a missing bound shows as -.
    if (type.contains("min") || type.contains("max"))
        lines.line(wb::Word::Range,
                   number(type.value("min", wb::Json())) + " .. " + number(type.value("max", wb::Json())));
    // Printed when either format exists; a missing format shows as -.
    if (type.contains("display_format") || type.contains("edit_format"))
        lines.line(wb::Word::Formats, lines.word(wb::Word::DisplayFormat) + " " +
                                          type.value("display_format", std::string("-")) + ", " +
                                          lines.word(wb::Word::EditFormat) + " " +
                                          type.value("edit_format", std::string("-")));
    if (type.contains("highest_value")) lines.line(wb::Word::Highest, type["highest_value"].dump());
    if (type.contains("highest_bit")) lines.line(wb::Word::HighestBit, type["highest_bit"].dump());
    bool first = true;
    // The first entry carries the Entries heading and later ones go on continuation lines. Every
    // entry needs value, description and help members, and help must be a string. An absent enum
    // array prints nothing.
    for (const auto& entry : type.value("enum", wb::Json::array())) {
        std::string shown = std::to_string(entry["value"].get<int>()) + "  " + lines.text(entry["description"]);
        if (!entry["help"].get<std::string>().empty()) shown += "  (" + lines.text(entry["help"]) + ")";
        first ? lines.line(wb::Word::Entries, shown) : lines.more(shown);
        first = false;
    }
    first = true;
    for (const auto& entry : type.value("bit_enum", wb::Json::array())) {
        std::string shown = std::to_string(entry["value"].get<int>()) + "  " + lines.text(entry["description"]);
        // Status classes show only when the member is present, non-null and non-empty.
        if (entry.contains("status_classes") && !entry["status_classes"].is_null() && !entry["status_classes"].empty())
            shown += "  [" + joined(entry["status_classes"], kStatusClasses) + "]";
        for (const auto& output : entry.value("output_classes", wb::Json::array())) {
            // Each output class goes through joined as a one-element array. A missing kind becomes
            // -1 and prints as -1, and the manual and bad flags are appended after it.
            shown += "  -> " + joined(wb::Json::array({output.value("kind", -1)}), kOutputKinds);
            if (output.value("manual", false)) shown += " manual";
            if (output.value("bad", false)) shown += " bad";
        }
        first ? lines.line(wb::Word::Bits, shown) : lines.more(shown);
        first = false;
    }
    // The Indexes line shows the array name only when it is a string. The valid index values
    // follow on a continuation line, or the NoneListed word when the list is empty or missing.
    if (type.contains("indexed_array")) {
        std::string values;
        for (const auto& v : type.value("index_values", wb::Json::array()))
            values += (values.empty() ? "" : " ") + v.dump();
        lines.line(wb::Word::Indexes,
                   type["indexed_array"].is_string() ? type["indexed_array"].get<std::string>() : "-");
        lines.more(lines.word(wb::Word::Valid) + ": " + (values.empty() ? lines.word(wb::Word::NoneListed) : values));
    }
}

} // namespace

// Each section prints only when its key exists, except Handling and Validity. Those two always
// print and fall back to the AsTheHostHasIt word.
void printVariable(const wb::Json& a, const std::string& language, std::ostream& out) {
    Lines lines(out, language);
    if (a.contains("label")) lines.line(wb::Word::Label, lines.text(a["label"]));
    if (a.contains("help")) lines.line(wb::Word::Help, lines.text(a["help"]));
    if (a.contains("constant_unit")) lines.line(wb::Word::Unit, lines.text(a["constant_unit"]));
    if (a.contains("class_bits")) {
        std::string bits;
        for (const auto& bit : a["class_bits"]) bits += (bits.empty() ? "" : " ") + bit.dump();
        lines.line(wb::Word::ClassBits, bits.empty() ? lines.word(wb::Word::NoneListed) : bits);
    }
    if (a.contains("type")) printType(a["type"], lines);
    if (a.contains("handling")) {
        // Both read and write must be present booleans; when neither is set, the line shows the
        // None word.
        const bool read = a["handling"]["read"], write = a["handling"]["write"];
        const auto handling = read && write ? wb::Word::ReadAndWrite
                              : read        ? wb::Word::ReadOnly
                              : write       ? wb::Word::WriteOnly
                                            : wb::Word::None;
        lines.line(wb::Word::Handling, lines.word(handling));
    } else {
        lines.line(wb::Word::Handling, lines.word(wb::Word::AsTheHostHasIt));
    }
    if (a.contains("validity"))
        lines.line(wb::Word::Validity, lines.word(a["validity"].get<bool>() ? wb::Word::Valid : wb::Word::NotValid));
    else
        lines.line(wb::Word::Validity, lines.word(wb::Word::AsTheHostHasIt));
    // Action lists print in this fixed order, the first present one under the Actions heading, as
    // in "post-read: m1, -", where a null method shows as -.
    const std::pair<const char*, const char*> actions[] = {
        {"pre_edit_actions", "pre-edit"}, {"post_edit_actions", "post-edit"}, {"post_read_actions", "post-read"},
        {"pre_write_actions", "pre-write"}, {"post_write_actions", "post-write"}};
    bool first = true;
    for (const auto& [key, shown] : actions) {
        if (!a.contains(key)) continue;
        std::string methods;
        for (const auto& m : a[key]) methods += (methods.empty() ? "" : ", ") + (m.is_null() ? "-" : m.get<std::string>());
        first ? lines.line(wb::Word::Actions, std::string(shown) + ": " + methods)
              : lines.more(std::string(shown) + ": " + methods);
        first = false;
    }
}

} // namespace ddhost
