#pragma once

#include <span>
#include <string_view>

#include "common/context.h"
#include "host/command.h"
#include "items/item_table.h"

namespace dd {

// One HART command of the device.
struct CommandDef {
    std::string_view name;
};

host::Ptr<host::CommandAttrs> evaluateCommand(const CommandDef& def, const Context& ctx,
                                              host::Ptr<host::CommandAttrs> obj);

const ItemTable<CommandDef>& commandTable();

std::span<const CommandDef> universalCommands();
std::span<const CommandDef> memberCommands();

} // namespace dd
