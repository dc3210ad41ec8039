// Refresh and unit relations, in their one interleaved declaration order.
#include "items/relations/relations.h"

namespace dd {

namespace {

constexpr RelationDef kRelations[] = {
    {.name = "refresh_meas_value_units", .kind = kRefreshRelation},
    {.name = "units_sensor_units", .kind = kUnitRelation},
    {.name = "units_meas_value", .kind = kUnitRelation},
    {.name = "units_meas_value_units_sv", .kind = kUnitRelation},
    {.name = "refresh_manu_mode", .kind = kRefreshRelation},
    {.name = "refresh_manu_temperature_process_entry", .kind = kRefreshRelation},
    {.name = "refresh_manu_temperature_offset", .kind = kRefreshRelation},
    {.name = "refresh_manu_output_select_output", .kind = kRefreshRelation},
    {.name = "refresh_manu_output2_select_unit", .kind = kRefreshRelation},
    {.name = "refresh_manu_output_select_type", .kind = kRefreshRelation},
    {.name = "refresh_manu_output_tab_option", .kind = kRefreshRelation},
    {.name = "refresh_manu_output_tab_pair_count", .kind = kRefreshRelation},
    {.name = "refresh_manu_output_tab_pair_select", .kind = kRefreshRelation},
    {.name = "refresh_manu_output_tab_status", .kind = kRefreshRelation},
    {.name = "refresh_manu_relay_select_relay", .kind = kRefreshRelation},
    {.name = "refresh_manu_relay_function", .kind = kRefreshRelation},
    {.name = "refresh_manu_relay_pv_switch_on", .kind = kRefreshRelation},
    {.name = "refresh_manu_relay_pv_switch_off", .kind = kRefreshRelation},
    {.name = "refresh_manu_relay_temp_switch_on", .kind = kRefreshRelation},
    {.name = "refresh_manu_relay_temp_switch_off", .kind = kRefreshRelation},
    {.name = "refresh_manu_check_threshold_enabled", .kind = kRefreshRelation},
    {.name = "units_manu_alarm_delay", .kind = kUnitRelation},
    {.name = "refresh_manu_alarm_error_code_select", .kind = kRefreshRelation},
    {.name = "refresh_main", .kind = kRefreshRelation},
    {.name = "refresh_unlock_code_after_reset", .kind = kRefreshRelation},
};

} // namespace

std::span<const RelationDef> relations() { return kRelations; }

} // namespace dd
