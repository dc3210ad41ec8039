#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/context.h"
#include "common/values.h"

namespace dd {

// A condition over the current values of other variables; every occurrence of
// a variable reads its value anew.
using Rule = bool (*)(const Context&);

// A variable's name as a template argument, so that a condition is written
// once as a type and used as a plain function: is<"manu_mode", 0>.
template <std::size_t N>
struct VariableName {
    char text[N];
    constexpr VariableName(const char (&name)[N]) { std::copy_n(name, N, text); }
    constexpr std::string_view view() const { return {text, N - 1}; }
};

template <VariableName variable, std::int32_t value>
bool is(const Context& ctx) {
    return valueEquals(readVariable(ctx, variable.view()), value);
}

template <VariableName variable, std::int32_t value>
bool isNot(const Context& ctx) {
    return !valueEquals(readVariable(ctx, variable.view()), value);
}

// One read, compared with the values in order.
template <VariableName variable, std::int32_t... values>
bool isOneOf(const Context& ctx) {
    const auto current = readVariable(ctx, variable.view());
    return (valueEquals(current, values) || ...);
}

// P, then Q: Q is read only when P holds.
template <Rule P, Rule Q>
bool then(const Context& ctx) {
    return P(ctx) && Q(ctx);
}

// P and Q, P or Q: both are read, P first.
template <Rule P, Rule Q>
bool both(const Context& ctx) {
    const bool p = P(ctx);
    const bool q = Q(ctx);
    return p && q;
}

template <Rule P, Rule Q>
bool either(const Context& ctx) {
    const bool p = P(ctx);
    const bool q = Q(ctx);
    return p || q;
}

// If P: Q; else true. Q is read only when P holds.
template <Rule P, Rule Q>
bool onlyIf(const Context& ctx) {
    return !P(ctx) || Q(ctx);
}

} // namespace dd
