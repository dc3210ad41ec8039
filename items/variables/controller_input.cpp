// Controller input.
#include "items/variables/variables.h"

namespace dd {

namespace {

constexpr VariableDef kControllerInput[] = {
    {.name = "manu_input_control_switch"},
    {.name = "manu_input_switch_off_delay"},
    {.name = "manu_input_switch_on_delay"},
    {.name = "manu_input_off_limit"},
    {.name = "manu_input_switch_off_dir"},
    {.name = "manu_input_PID_control"},
    {.name = "manu_input_intusion_ampl"},
};

} // namespace

std::span<const VariableDef> controllerInputVariables() { return kControllerInput; }

} // namespace dd
