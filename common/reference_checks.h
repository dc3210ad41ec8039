#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/context.h"
#include "host/item.h"

namespace dd {

// Description files that trace messages name as their source. The last three
// keep their doubled backslashes as stored.
namespace source {
inline constexpr std::string_view kDevice = "5A/C3/0204/Solvanta_MXT5Y7";
inline constexpr std::string_view kUniversal = "00\\\\02\\\\0501\\\\UNIV5";
inline constexpr std::string_view kCommon = "00\\\\03\\\\0701\\\\COMMON7";
inline constexpr std::string_view kCommonPart2 = "00\\\\03\\\\0702\\\\CMN7_2";
} // namespace source

namespace message {
inline constexpr std::string_view kNothing = "reference evaluates to Nothing";
inline constexpr std::string_view kNotVariable = "reference must evaluate to variable";
inline constexpr std::string_view kNotMenuTarget =
    "reference must evaluate to variables, menus, edit displays, or methods ";
inline constexpr std::string_view kNotCollection = "reference must evaluate to collections";
inline constexpr std::string_view kNotVariableInMethod = "reference must evaluate to Variable";
} // namespace message

// Where an expression stands in its description file.
struct SourcePosition {
    std::string_view source;
    std::int32_t line;
    std::int32_t column;
};

// "source:llll,ccc: text", line right-aligned in four characters, column in three.
std::string traceMessage(const SourcePosition& at, std::string_view text);

void trace(const Context& ctx, const SourcePosition& at, std::string_view text);

// Which kinds a navigated member may have.
enum class MemberTarget {
    Variable,    // data items of commands
    MenuEntry,   // items of menus: variables, menus, edit displays, methods
};

// An element of a value array by index, then a member of the collection it
// designates. Reports a failed step to the trace sink and yields null; a
// missing element is reported twice, as the member search finds nothing either.
host::Ptr<host::ItemRef> resolveArrayMember(const Context& ctx, std::string_view array,
                                            std::int32_t index, std::string_view member,
                                            MemberTarget target, const SourcePosition& at);

// The same expression inside a method body, for the member's name: the name,
// or "!Nothing!" where a step failed. A missing array or element is silent; a
// non-collection element is reported at collectionAt, a missing or
// non-variable member at memberAt.
std::string resolveArrayMemberName(const Context& ctx, std::string_view array,
                                   std::int32_t index, std::string_view member,
                                   const SourcePosition& collectionAt,
                                   const SourcePosition& memberAt);

inline constexpr std::string_view kNothingName = "!Nothing!";

} // namespace dd
