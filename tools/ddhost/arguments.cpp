#include "tools/ddhost/arguments.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

namespace ddhost {

namespace {

bool isDecimalInteger(const std::string& text) {
    std::size_t digits = (text[0] == '+' || text[0] == '-') ? 1 : 0;
    if (digits == text.size()) return false;
    for (std::size_t i = digits; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

std::optional<long long> toInteger(const std::string& text) {
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE) return std::nullopt;
    return value;
}

// A decimal floating-point number, written whole (no hexadecimal, no words).
std::optional<double> toNumber(const std::string& text) {
    if (text.find_first_not_of("0123456789+-.eE") != std::string::npos) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

} // namespace

std::pair<std::string, host::Variant> parseAssignment(const std::string& text, const std::string& option) {
    const auto equals = text.find('=');
    if (equals == std::string::npos || equals == 0)
        throw wb::UsageError("malformed " + option + " " + quoted(text) + ": expected VAR=VALUE");
    std::string name = text.substr(0, equals);
    std::string value = text.substr(equals + 1);
    if (value.empty()) return {name, host::Variant()};
    if (isDecimalInteger(value)) {
        auto integer = toInteger(value);
        if (!integer || *integer < std::numeric_limits<std::int32_t>::min() ||
            *integer > std::numeric_limits<std::int32_t>::max())
            throw wb::UsageError(option + " " + quoted(text) + ": integer out of the 32-bit range");
        return {name, host::Variant(static_cast<std::int32_t>(*integer))};
    }
    if (auto number = toNumber(value)) return {name, host::Variant(*number)};
    return {name, host::Variant(value)};
}

wb::Without parseWithout(const std::string& text) {
    const auto colon = text.find(':');
    const auto equals = text.find('=', colon == std::string::npos ? 0 : colon);
    const auto selectorEnd = equals == std::string::npos ? text.size() : equals;
    if (colon == std::string::npos || colon == 0 || colon + 1 >= selectorEnd)
        throw wb::UsageError("malformed --without " + quoted(text) +
                             ": expected ARRAY:INDEX or COLLECTION:MEMBER, optionally =KIND");
    wb::Without without;
    without.container = text.substr(0, colon);
    const std::string selector = text.substr(colon + 1, selectorEnd - colon - 1);
    if (isDecimalInteger(selector)) {
        auto index = toInteger(selector);
        if (!index || *index < 0 || *index > std::numeric_limits<std::int32_t>::max())
            throw wb::UsageError("--without " + quoted(text) + ": index out of range");
        without.index = static_cast<std::int32_t>(*index);
    } else {
        without.member = selector;
    }
    if (equals != std::string::npos) {
        const std::string kind = text.substr(equals + 1);
        auto code = kind.empty() || !isDecimalInteger(kind) ? std::nullopt : toInteger(kind);
        if (!code || *code < 0 || *code > 9 || *code == 7)
            throw wb::UsageError("--without " + quoted(text) + ": kind must be an item kind code (0-6, 8, 9)");
        without.kind = static_cast<std::int32_t>(*code);
    }
    return without;
}

} // namespace ddhost
