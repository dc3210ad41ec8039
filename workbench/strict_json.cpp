/*
 * Parses JSON through a SAX builder that refuses a key given twice, nesting beyond the depth
 * limit, binary values and numbers that round to zero. A refusal returns false, which stops the
 * parse at the first fault, and parseStrictJson raises the builder's single "PLACE: WHAT" message
 * as a JsonFault. The builder keeps a stack of open containers, each with the name its parent
 * gives it, so that a fault's place can be written out. checkMembers and currentValueOf then check
 * parsed objects against known members and turn values into host variants.
 */
#include "workbench/strict_json.h"

#include <cstdint>
#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "workbench/input_text.h"

namespace wb {

namespace {

using Json = nlohmann::json;

// The library's message without its tag, the input it quotes shortened.
std::string libraryMessage(const std::exception& e) {
    std::string message = e.what();
    // Removes the library's bracketed exception tag and the space after it, so the message no
    // longer carries the error id.
    if (const auto tag = message.find("] "); message.starts_with("[json.exception.") && tag != std::string::npos)
        message.erase(0, tag + 2);
    const auto open = message.find('\'');
    const auto close = message.rfind('\'');
    // Only the text between the first and last quote is quoted again through inQuotes; a message
    // with a single quote or none keeps its text unchanged.
    if (open != std::string::npos && close > open)
        message = message.substr(0, open) + inQuotes(message.substr(open + 1, close - open - 1)) + message.substr(close + 1);
    return message;
}

// Whether a JSON number's digits before its exponent are all zeros.
bool isZero(std::string_view number) {
    // Only digits before an exponent count: "0.000e5" is zero, while "1e-400" is not, because of
    // its 1.
    for (const char c : number.substr(0, number.find_first_of("eE")))
        if (c >= '1' && c <= '9') return false;
    return true;
}

// Builds the document as the parser reads it. The library's own filtering
// parser rescans a list for discarded values after every object it holds,
// which makes a long list of objects quadratic; this one only appends.
class StrictBuilder final : public nlohmann::json_sax<Json> {
public:
    explicit StrictBuilder(int maxDepth) : maxDepth_(static_cast<std::size_t>(maxDepth)) {}

    bool null() override { return add(nullptr); }
    bool boolean(bool value) override { return add(value); }
    bool number_integer(number_integer_t value) override { return add(value); }
    bool number_unsigned(number_unsigned_t value) override { return add(value); }
    bool number_float(number_float_t value, const string_t& text) override {
        // The library refuses a number beyond a double; one that only rounds
        // to 0 is refused alike rather than taken as 0.
        if (value == 0 && !isZero(text)) return refuse("not JSON", "number underflow parsing " + inQuotes(text));
        return add(value);
    }
    bool string(string_t& value) override { return add(std::move(value)); }
    bool binary(binary_t&) override { return refuse(where(), "binary values are not JSON text"); }

    bool start_object(std::size_t) override { return open(Json::object()); }
    bool key(string_t& key) override {
        // The check runs before the key is stored, so the first occurrence stays intact and the
        // parse stops at the second.
        if (open_.back().value->contains(key))
            return refuse(where(), "the key \"" + shown(key) + "\" comes twice in one object");
        key_ = std::move(key);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        return refuse("not JSON", libraryMessage(e));
    }

    Json& root() { return root_; }
    const std::string& fault() const { return fault_; }

private:
    // A container being filled, and how its parent names it: a key, or an
    // index.
    struct Open {
        Json* value;
        std::string name;
        bool indexed;
    };

    template <class Value> bool add(Value&& value) {
        // Returning true lets the parser go on; only refuse returns false, which ends the parse.
        place(std::forward<Value>(value));
        return true;
    }

    // The value put in its place; where it is now.
    template <class Value> Json* place(Value&& value) {
        // With no open container the value is the whole document and becomes the root.
        if (open_.empty()) {
            root_ = std::forward<Value>(value);
            return &root_;
        }
        Json& parent = *open_.back().value;
        if (parent.is_array()) {
            parent.push_back(std::forward<Value>(value));
            return &parent.back();
        }
        // This uses the key recorded by the last key event. Because a repeated key was already
        // refused, this assignment fills a new member rather than replacing one.
        Json& member = parent[key_];
        member = std::forward<Value>(value);
        return &member;
    }

    bool open(Json container) {
        const bool indexed = !open_.empty() && open_.back().value->is_array();
        // The name is the index the new container takes in a parent list (the list's current size,
        // so a third element gets "2"), the pending key in a parent object, or empty at the top
        // level.
        std::string name = indexed ? std::to_string(open_.back().value->size()) : open_.empty() ? "" : key_;
        // The level that is too deep is still pushed, with a null value, so that where() includes
        // it in the fault's place; where() reads only the names, and the false return ends the
        // parse.
        if (open_.size() >= maxDepth_) {
            open_.push_back({nullptr, std::move(name), indexed});
            return refuse(where(), "nested deeper than " + std::to_string(maxDepth_) + " levels");
        }
        Json* value = place(std::move(container));
        // Pointers kept on open_ stay usable because only the innermost open container receives
        // values until it closes, so no outer container grows while a pointer into it is held.
        open_.push_back({value, std::move(name), indexed});
        return true;
    }

    bool close() {
        open_.pop_back();
        return true;
    }

    // Where the innermost open container is.
    std::string where() const {
        std::string joined;
        for (const auto& level : open_)
            joined = level.indexed ? joined + "[" + level.name + "]" : memberPlace(joined, level.name);
        return joined.empty() ? "top level" : shown(joined);
    }

    bool refuse(const std::string& at, const std::string& what) {
        fault_ = at + ": " + what;
        return false;
    }

    std::size_t maxDepth_;
    Json root_;
    std::vector<Open> open_;
    std::string key_;
    std::string fault_;
};

std::string kindsText(unsigned kinds) {
    struct Named {
        unsigned kind;
        const char* text;
    };
    static constexpr Named names[] = {
        {JsonKind::Text, "a text"},     {JsonKind::Number, "a number"},  {JsonKind::Integer, "an integer"},
        {JsonKind::Boolean, "true or false"}, {JsonKind::Object, "an object"}, {JsonKind::List, "a list"},
        {JsonKind::Null, "null"},
    };
    std::string text;
    for (const auto& [kind, name] : names) {
        // Integer is left out when Number is also allowed, because Number takes integers too:
        // Integer, Number and Null together read "a number or null".
        if (!(kinds & kind) || (kind == JsonKind::Integer && (kinds & JsonKind::Number))) continue;
        text += (text.empty() ? "" : " or ") + std::string(name);
    }
    return text;
}

bool isOfKind(const Json& value, unsigned kinds) {
    return ((kinds & JsonKind::Text) && value.is_string()) ||
           ((kinds & JsonKind::Integer) && value.is_number_integer()) ||
           ((kinds & JsonKind::Number) && value.is_number()) || ((kinds & JsonKind::Boolean) && value.is_boolean()) ||
           ((kinds & JsonKind::Object) && value.is_object()) || ((kinds & JsonKind::List) && value.is_array()) ||
           ((kinds & JsonKind::Null) && value.is_null());
}

std::string shownPlace(std::string_view place) { return place.empty() ? "top level" : shown(place); }

} // namespace

Json parseStrictJson(std::string_view text, int maxDepth) {
    StrictBuilder builder(maxDepth);
    bool complete = false;
    try {
        // When the builder refuses, the parse returns false with the builder's fault set; an
        // exception the library raises is turned into a JsonFault with the same "not JSON" form.
        complete = Json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const Json::exception& e) {
        throw JsonFault("not JSON: " + libraryMessage(e));
    }
    if (!complete) throw JsonFault(builder.fault());
    // The root is moved out rather than copied, since the builder is discarded.
    return std::move(builder.root());
}

std::string memberPlace(std::string_view place, std::string_view key) {
    return place.empty() ? std::string(key) : std::string(place) + "." + std::string(key);
}

void checkMembers(const Json& value, std::string_view place, std::span<const JsonMember> members) {
    if (!value.is_object()) throw JsonFault(shownPlace(place) + ": must be an object");
    for (auto item = value.begin(); item != value.end(); ++item) {
        const std::string& key = item.key();
        const auto& member = item.value();
        // Every key present must match a known member and hold one of its kinds. The object is
        // iterated in the library's default key order, and the first key that fails is the one
        // reported.
        const auto known = std::find_if(members.begin(), members.end(), [&](const JsonMember& m) { return m.key == key; });
        if (known == members.end()) throw JsonFault(shownPlace(place) + ": unknown key \"" + shown(key) + "\"");
        if (!isOfKind(member, known->kinds))
            throw JsonFault(shown(memberPlace(place, key)) + ": must be " + kindsText(known->kinds));
    }
    for (const auto& member : members)
        if (member.required && !value.contains(member.key))
            throw JsonFault(shownPlace(place) + ": \"" + std::string(member.key) + "\" is missing");
}

host::Variant currentValueOf(const Json& value, std::string_view place) {
    if (value.is_null()) return {};
    if (value.is_string()) return value.get<std::string>();
    // Integers beyond 63 bits stay unsigned: read them as such, not wrapped.
    if (value.is_number_unsigned()) {
        // The library stores a nonnegative integer as unsigned: 5 becomes the 32-bit integer 5,
        // while 3000000000 is beyond 32 bits and becomes a double.
        const auto n = value.get<std::uint64_t>();
        if (n <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return static_cast<std::int32_t>(n);
        return static_cast<double>(n);
    }
    if (value.is_number_integer()) {
        const auto n = value.get<std::int64_t>();
        // For example, -3000000000 is outside 32 bits and is returned as a double.
        if (n >= std::numeric_limits<std::int32_t>::min() && n <= std::numeric_limits<std::int32_t>::max())
            return static_cast<std::int32_t>(n);
        return static_cast<double>(n);
    }
    if (value.is_number()) return value.get<double>();
    // Booleans, objects and lists reach this point and are refused.
    throw JsonFault(shownPlace(place) + ": a value must be a number, a text or null");
}

} // namespace wb
