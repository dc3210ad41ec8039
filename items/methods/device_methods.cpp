// Access, mode, reset and loop test methods.
#include "items/methods/methods.h"

namespace dd {

namespace {

constexpr MethodDef kDeviceMethods[] = {
    {.name = "__DDC__pre_download"},
    {.name = "__DDC__post_download"},
    {.name = "manu_alarm_enable_code_pre_edit"},
    {.name = "manu_alarm_enable_code_post_edit"},
    {.name = "loop_test"},
    {.name = "leave_fixed_current_mode"},
    {.name = "return_to_normal"},
    {.name = "update_meas_value_units"},
    {.name = "copy_unit_min_sec"},
    {.name = "pause_after_reset_device"},
    {.name = "meth_access_device"},
    {.name = "meth_protect_device"},
    {.name = "meth_manu_mode_mgl"},
    {.name = "meth_manu_mode_SAT"},
    {.name = "meth_manu_mode_pressure"},
    {.name = "meth_sensor_reset"},
    {.name = "meth_general_reset"},
    {.name = "meth_show_reset_message"},
    {.name = "meth_abort_reset"},
    {.name = "reset_changed_flag"},
    {.name = "master_reset_method"},
};

} // namespace

std::span<const MethodDef> deviceMethods() { return kDeviceMethods; }

} // namespace dd
