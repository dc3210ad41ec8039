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

// One method of the device: its attributes and its body.
struct MethodDef {
    std::string_view name;
    std::optional<std::string_view> label = std::nullopt;
    std::optional<std::string_view> help = std::nullopt;
    // The one class bit (0 to 10) set after all are cleared; none leaves the class alone.
    std::optional<std::int32_t> classBit = std::nullopt;
};

host::Ptr<host::MethodAttrs> evaluateMethod(const MethodDef& def, const Context& ctx,
                                            host::Ptr<host::MethodAttrs> obj);

void runMethodBody(const MethodDef& def, const Context& ctx, const std::string& name,
                   host::Ptr<host::MethodAttrs> obj, bool inAbort);

const ItemTable<MethodDef>& methodTable();

std::span<const MethodDef> deviceMethods();
std::span<const MethodDef> sendActions();
std::span<const MethodDef> hostMethods();

} // namespace dd
