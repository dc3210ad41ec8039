/*
 * Reads variable values through the kernel and applies the condition rules for comparing a value
 * with an integer constant.
 */
#include "common/values.h"

#include <charconv>
#include <string>

#include "common/item_kind.h"
#include "common/references.h"
#include "host/variable.h"

namespace dd {

host::Variant readVariable(const Context& ctx, std::string_view name) {
    auto variable = ctx.kernel.FindVariable(makeRef(ctx.classes, name, kVariable));
    return require(variable, "Kernel.FindVariable")->CurrentValue();
}

namespace {

bool textEquals(const std::string& text, std::int64_t constant) {
    double number = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, number);
    // The whole text must parse: "12" and "1e1" match 12 and 10, while " 12", "12abc" and "" match
    // nothing, so isTrue counts such text as true.
    return !text.empty() && error == std::errc() && stop == end &&
           number == static_cast<double>(constant);
}

} // namespace

bool valueEquals(const host::Variant& value, std::int64_t constant) {
    if (const auto* text = value.get<std::string>()) return textEquals(*text, constant);
    return value.toNumber() == static_cast<double>(constant);
}

} // namespace dd
