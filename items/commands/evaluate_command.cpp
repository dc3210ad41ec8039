#include "items/commands/commands.h"

namespace dd {

// Transactions and response codes come with the commands' entries.
host::Ptr<host::CommandAttrs> evaluateCommand(const CommandDef&, const Context&,
                                              host::Ptr<host::CommandAttrs> obj) {
    return obj;
}

} // namespace dd
