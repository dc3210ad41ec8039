// Read and write of variable-array members.
#include "items/commands/commands.h"

namespace dd {

namespace {

constexpr CommandDef kMemberCommands[] = {
    {.name = "read_member_of_variable_array_1"},
    {.name = "read_member_of_variable_array_2"},
    {.name = "read_member_of_variable_array_3"},
    {.name = "write_member_of_variable_array_1"},
    {.name = "write_member_of_variable_array_2"},
    {.name = "write_member_of_variable_array_3"},
};

} // namespace

std::span<const CommandDef> memberCommands() { return kMemberCommands; }

} // namespace dd
