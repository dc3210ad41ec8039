#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "host/variant.h"

namespace wb {

// A file's JSON that a reader refuses: "PLACE: WHAT", where PLACE names the
// member ("link.polling_address", "replies[3]", "top level") or is "not JSON".
// Each reader puts the file's name in front.
class JsonFault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// JSON as the host's file readers take it: a key given twice in one object
// is refused rather than silently taking the last, and nesting deeper than
// maxDepth is refused while it is read, before anything recursive meets it.
// Linear in the length of the text. Throws JsonFault.
nlohmann::json parseStrictJson(std::string_view text, int maxDepth);

// What a member may hold, as bits.
struct JsonKind {
    enum : unsigned { Text = 1, Integer = 2, Number = 4, Boolean = 8, Object = 16, List = 32, Null = 64 };
};

// A member a reader knows.
struct JsonMember {
    std::string_view key;
    unsigned kinds = 0; // JsonKind bits; Number takes integers too
    bool required = false;
};

// The place of a member in messages: "link" then "link.device".
std::string memberPlace(std::string_view place, std::string_view key);

// Checks an object against the members a reader knows: a key it does not
// know, a required member missing or one of another kind is refused with
// the member's place. place is that of the object, empty at the top level.
// Throws JsonFault.
void checkMembers(const nlohmann::json& value, std::string_view place, std::span<const JsonMember> members);

// A number, a text or null as a current value: an integer of 32 bits, a
// floating-point number beyond (integers exactly up to 2^53), a text, the
// empty value. Throws JsonFault at the place for anything else.
host::Variant currentValueOf(const nlohmann::json& value, std::string_view place);

} // namespace wb
