/*
 * Holds the transmitter's configuration as delivered, a table of alias names tied to primaries,
 * and a short table of limits, all as constant arrays with lookups by name. factoryValues and
 * twins hand out whole arrays as spans. factorySetting, primaryOf and deviceLimit each search one
 * array linearly and return the first entry whose name matches. toVariant turns a table value into
 * a host::Variant. Returned pointers and string_views refer to arrays of static storage duration,
 * so they stay valid for the whole program.
 */
#include "sim/factory_values.h"

#include <string>
#include <type_traits>

namespace sim {

namespace {

// The literal picks the variant alternative. 20.0 becomes a double, 20 an int32_t, and a quoted
// text a string_view, so writing 0 where a float is meant stores an integer. factorySetting
// returns the first entry with a name, so a later duplicate would never be found. A name not
// listed here gives null.
constexpr FactoryValue kFactoryValues[] = {
    // Identity and protocol.
    {"manufacturer_id", 90},
    {"device_type", 195},
    {"device_id", static_cast<std::int32_t>(kFactoryDeviceId)},
    {"request_preambles", 5},
    {"universal_revision", 5},
    {"transmitter_revision", 2},
    {"software_revision", 240},
    {"hardware_revision", 1},
    {"physical_signaling_code", 0},
    {"device_flags", 0},
    {"polling_address", 0},
    {"response_preambles", 5},
    {"burst_command_number", 1},
    {"burst_mode_select", 0},
    {"write_protect", 0},
    {"private_label_distributor", 251},
    {"manu_SW_version", 240},
    {"manu_Serial_No", "MXT-0662316"},
    {"final_assembly_number", 0},

    // Texts.
    {"tag", "DO 1"},
    {"descriptor", "DISSOLVED OXYGEN"},
    {"message", ""},
    {"date", "01/03/2024"},

    // Primary variable, sensor and analog output.
    {"meas_sensor_serial_number", 123456},
    {"meas_sensor_units", 250},
    {"meas_lower_range_value", 0.0},
    {"meas_upper_range_value", 20.0},
    {"meas_damping_value", 1.0},
    {"meas_alarm_select", 0},
    {"meas_transfer_function", 0},
    {"meas_value_units_sv", 32},

    // Units of the member commands.
    {"unit_deg", 32},
    {"unit_none", 251},
    {"unit_meter", 69},
    {"unit_nA", 243},
    {"unit_percent", 57},
    {"unit_sec", 51},
    {"unit_min", 50},
    {"unit_mA", 39},

    // Access, mode and measurement.
    {"manu_alarm_enable_code", 0},
    {"manu_mode", 0},
    {"manu_meas_value_unit", 0},
    {"manu_pressure_compensation", 0},
    {"manu_altitude", 0},
    {"manu_altitude_range", 0},
    {"manu_damping_measure_value", 5},
    {"manu_salinity", 0.0},
    {"manu_temperature_process_entry", 25.0},
    {"manu_temperature_offset", 0.0},
    {"manu_reset_device", 0},
    {"manu_hold_configuration", 0},
    {"manu_hold_time", 10},

    // Fitted options.
    {"manu_s_version_enabled", 0},
    {"manu_cleaning_function_enabled", 0},
    {"current_input_enabled", 0},
    {"manu_pressure_enabled", 0},
    {"manu_contact_number", 1},
    {"manu_relay_number", 1},

    // Current outputs.
    {"manu_output_select_output", 0},
    {"manu_output2_select_unit", 0},
    {"manu_output_select_type", 0},
    {"manu_output_lin_current_range", 1},
    {"manu_output_lin_low_temp", 0.0},
    {"manu_output_lin_high_temp", 50.0},
    {"manu_output_lin_low_c2_meas_val", 0.0},
    {"manu_output_lin_high_c2_meas_val", 20.0},
    {"manu_output_sim_value", 12.0},
    {"manu_output_tab_option", 0},
    {"manu_output_tab_pair_count", 2},
    {"manu_output_tab_pair_select", 1},
    {"manu_output_tab_val_meas", 0.0},
    {"manu_output_tab_val_temp", 0.0},
    {"manu_output_tab_val_c2_meas_val", 0.0},
    {"manu_output_tab_val_current", 4.0},
    {"manu_output_tab_status", 0},

    // Relays.
    {"manu_relay_select_relay", 0},
    {"manu_relay_function", 1},
    {"manu_relay_enabled", 0},
    {"manu_relay_pv_switch_on", 6.0},
    {"manu_relay_pv_switch_off", 5.0},
    {"manu_relay_pv_alarm_threshold", 2.0},
    {"manu_relay_temp_switch_on", 30.0},
    {"manu_relay_temp_switch_off", 28.0},
    {"manu_relay_temp_alarm_threshold", 40.0},
    {"manu_relay_switch_on_delay", 0},
    {"manu_relay_switch_off_delay", 0},
    {"manu_relay_min_max", 11},
    {"manu_relay_PID_nominal_value", 8.0},
    {"manu_relay_PID_Kp", 1.0},
    {"manu_relay_PID_Tn", 0.0},
    {"manu_relay_PID_Tv", 0.0},
    {"manu_relay_PID_charac", 0},
    {"manu_relay_PID_mode", 0},
    {"manu_relay_PID_pulse_period", 10.0},
    {"manu_relay_PID_pulse_freq", 120},
    {"manu_relay_PID_switch_on_min", 0.5},
    {"manu_relay_PID_basic_load", 0},
    {"manu_relay_timer_clean_time", 30},
    {"manu_relay_timer_pause_time", 360},
    {"manu_relay_timer_pause_time_min", 60},
    {"manu_relay_clean_start_pulse", 0},
    {"manu_relay_clean_start_time", 10},
    {"manu_relay_clean_time", 30},
    {"manu_relay_clean_after_time", 10},
    {"manu_relay_clean_cycles", 1},
    {"manu_relay_clean_time_pause", 360},
    {"manu_relay_clean_time_pause_min", 60},
    {"manu_relay_clean_economy", 0},

    // Controller input.
    {"manu_input_control_switch", 0},
    {"manu_input_switch_off_delay", 10},
    {"manu_input_switch_on_delay", 10},
    {"manu_input_off_limit", 50},
    {"manu_input_switch_off_dir", 0},
    {"manu_input_PID_control", 0},
    {"manu_input_intusion_ampl", 0},

    // Process checks and alarm.
    {"manu_check_threshold_enabled", 0},
    {"manu_check_threshold_low", 2.0},
    {"manu_check_threshold_high", 15.0},
    {"manu_check_limit_value", 10.0},
    {"manu_check_error_delay", 60},
    {"manu_check_monitoring_enabled", 0},
    {"manu_check_low_alarm_time_max", 60},
    {"manu_check_high_alarm_time_max", 60},
    {"phys_actual_error_code", 0},
    {"manu_alarm_contact_type", 0},
    {"manu_alarm_delay_unit", 0},
    {"manu_alarm_delay", 10},
    {"manu_alarm_error_code_select", 1},
    {"manu_alarm_error_state", 0},
    {"manu_alarm_contact_enabled", 1},
    {"manu_alarm_current_enabled", 1},
    {"manu_alarm_cleaning_trigger", 0},
};

// The member commands reach some values of the universal commands, and the
// download methods read the mode and the code back under names of their own.
constexpr Twin kTwins[] = {
    {"manu_mode_cached", "manu_mode"},
    {"manu_alarm_enable_code_backup", "manu_alarm_enable_code"},
    {"manu_reset_refresh", "manu_reset_device"},
    {"phys_device_bus_address", "polling_address"},
    {"phys_tag_desc", "tag"},
    {"manu_output_lin_low_meas", "meas_lower_range_value"},
    {"manu_output_lin_high_meas", "meas_upper_range_value"},
    {"unit_manu_mode", "meas_value_units"},
    {"manu_meas_value_sv", "manu_meas_value_temperature"},
};

// Bounds are doubles whatever the variable's type. For example, response_preambles is kept within
// 5 to 20.
constexpr DeviceLimit kDeviceLimits[] = {
    {"response_preambles", 5, 20},
    {"meas_damping_value", 0, 60},
};

} // namespace

// The generic lambda receives each alternative by value. A string_view is copied into a
// std::string so the result does not refer to the table. Integers and doubles go to host::Variant
// as they are.
host::Variant toVariant(const FactorySetting& setting) {
    return std::visit([](auto value) {
        if constexpr (std::is_same_v<decltype(value), std::string_view>) return host::Variant(std::string(value));
        else return host::Variant(value);
    }, setting);
}

// The span's length is fixed by the array's initializer.
std::span<const FactoryValue> factoryValues() { return kFactoryValues; }

std::span<const Twin> twins() { return kTwins; }

// Only one step is taken: phys_tag_desc gives tag, and tag gives tag. No primary in kTwins is
// itself an alias, so one step reaches the end.
std::string_view primaryOf(std::string_view variable) {
    for (const Twin& twin : kTwins)
        if (twin.alias == variable) return twin.primary;
    return variable;
}

// A name not in kDeviceLimits gives null. meas_damping_value gives 0 to 60.
const DeviceLimit* deviceLimit(std::string_view variable) {
    for (const DeviceLimit& limit : kDeviceLimits)
        if (limit.variable == variable) return &limit;
    return nullptr;
}

// Aliases are not listed in kFactoryValues. phys_tag_desc therefore gives null unless it is first
// mapped through primaryOf to tag.
const FactorySetting* factorySetting(std::string_view variable) {
    for (const FactoryValue& entry : kFactoryValues)
        if (entry.variable == variable) return &entry.value;
    return nullptr;
}

} // namespace sim
