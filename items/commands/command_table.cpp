/*
 * Builds the single command table on first call, with the universal commands ahead of the member
 * commands.
 */
#include "items/commands/commands.h"

namespace dd {

const ItemTable<CommandDef>& commandTable() {
    static const ItemTable<CommandDef> table{universalCommands(), memberCommands()};
    return table;
}

} // namespace dd
