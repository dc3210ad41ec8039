#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/context.h"
#include "host/method.h"
#include "items/item_table.h"

namespace dd {

struct MethodInputs;

// The steps of a method body; none for a body that does nothing.
using MethodBody = void (*)(const MethodInputs& in);

// One method of the device: its attributes and its body.
struct MethodDef {
    std::string_view name;
    std::optional<std::string_view> label = std::nullopt;
    std::optional<std::string_view> help = std::nullopt;
    // The one class bit (0 to 10) set after all are cleared; none leaves the class alone.
    std::optional<std::int32_t> classBit = std::nullopt;
    MethodBody body = nullptr;
};

host::Ptr<host::MethodAttrs> evaluateMethod(const MethodDef& def, const Context& ctx,
                                            host::Ptr<host::MethodAttrs> obj);

void runMethodBody(const MethodDef& def, const Context& ctx, const std::string& name,
                   host::Ptr<host::MethodAttrs> obj, bool inAbort);

const ItemTable<MethodDef>& methodTable();

// The body that only opens the builtins service of the run.
void prologueOnly(const MethodInputs& in);

std::span<const MethodDef> deviceMethods();
std::span<const MethodDef> sendActions();
std::span<const MethodDef> hostMethods();

} // namespace dd
