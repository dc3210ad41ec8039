/*
 * Turns the text of the assignment and --without options into typed values, throwing
 * wb::UsageError with a one-line message for any text it cannot take. parseAssignment reads the
 * value by the variable's declared type and falls back to an enumeration entry's description in
 * the given language. parseWithout splits the text into a container, a selector that is either an
 * index or a member name, and an optional kind code. Both use toInteger, which checks only for
 * overflow, so each first checks that its text is a decimal integer.
 */
#include "tools/ddhost/arguments.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <optional>

#include "workbench/enumeration_entry.h"
#include "workbench/input_text.h"
#include "workbench/value_input.h"

namespace ddhost {

namespace {

// Reports only overflow: strtoll stops at the first non-digit and gives 0 for empty text, so
// callers pass text already known to be decimal. errno is cleared first because strtoll sets it
// only on failure. Example: twenty nines give nullopt, while "42" gives 42.
std::optional<long long> toInteger(const std::string& text) {
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE) return std::nullopt;
    return value;
}

} // namespace

std::pair<std::string, host::Variant> parseAssignment(const std::string& text, std::string_view option,
                                                      const std::string& language) {
    // The first '=' splits, so "tag=a=b" gives the name "tag" and the value "a=b". "=5" and "tag"
    // are malformed, while "tag=" gives the empty value.
    const auto equals = text.find('=');
    if (equals == std::string::npos || equals == 0)
        throw wb::UsageError("malformed " + std::string(option) + " " + wb::inQuotes(text) + ": expected VAR=VALUE");
    std::string name = text.substr(0, equals);
    const std::string_view raw = std::string_view(text).substr(equals + 1);
    const auto type = wb::declaredType(name);
    auto value = wb::parseValue(raw, type);
    auto why = wb::misfit(type, value);
    // A number the variable holds is that number, also where an entry's
    // description reads as one (an output "1" whose value is 0).
    if (why || !value.isNumber())
        if (auto entry = wb::declaredEnumerationEntry(name, raw, language)) return {std::move(name), *entry};
    if (why) {
        // A text that names no entry: say which ones there are.
        const auto* variable = value.get<std::string>() ? wb::declaredVariable(name) : nullptr;
        const auto entries = variable ? wb::entryChoices(name, *variable, language) : "";
        throw wb::UsageError(std::string(option) + " " + wb::inQuotes(text) + ": " + wb::shown(name) + " " + *why +
                             (entries.empty() ? "" : " or " + entries));
    }
    return {std::move(name), std::move(value)};
}

wb::Without parseWithout(const std::string& text) {
    const auto colon = text.find(':');
    // The '=' is searched from the colon on. Example: "meas_var:DIGITAL_UNITS=9" gives the
    // container "meas_var", the selector "DIGITAL_UNITS" and the kind 9, while
    // "dynamic_variables:1" gives index 1 and no kind.
    const auto equals = text.find('=', colon == std::string::npos ? 0 : colon);
    const auto selectorEnd = equals == std::string::npos ? text.size() : equals;
    // Refuses text with no colon, an empty container (":1") and an empty selector ("a:" or
    // "a:=3").
    if (colon == std::string::npos || colon == 0 || colon + 1 >= selectorEnd)
        throw wb::UsageError("malformed --without " + wb::inQuotes(text) +
                             ": expected ARRAY:INDEX or COLLECTION:MEMBER, optionally =KIND");
    wb::Without without;
    without.container = text.substr(0, colon);
    const std::string selector = text.substr(colon + 1, selectorEnd - colon - 1);
    if (wb::isDecimalInteger(selector)) {
        auto index = toInteger(selector);
        // The index is kept within 0 to INT32_MAX, so the cast below cannot wrap.
        if (!index || *index < 0 || *index > std::numeric_limits<std::int32_t>::max())
            throw wb::UsageError("--without " + wb::inQuotes(text) + ": index out of range");
        without.index = static_cast<std::int32_t>(*index);
    } else {
        without.member = selector;
    }
    if (equals != std::string::npos) {
        const std::string kind = text.substr(equals + 1);
        // Non-decimal text such as "x" becomes nullopt and gets the same message as an
        // out-of-range code.
        auto code = !wb::isDecimalInteger(kind) ? std::nullopt : toInteger(kind);
        // Codes 0 to 9 are accepted except 7.
        if (!code || *code < 0 || *code > 9 || *code == 7)
            throw wb::UsageError("--without " + wb::inQuotes(text) + ": kind must be an item kind code (0-6, 8, 9)");
        without.kind = static_cast<std::int32_t>(*code);
    }
    return without;
}

} // namespace ddhost
