// Value arrays. A variable array and its unit array share their indices (the
// device's parameter numbers): each pair is written once as a parameter table
// and both arrays are taken from it.
#include "items/menus/arrays.h"

namespace dd {

namespace {

// Each row pairs a device parameter number with the variable and the unit at that number. The
// numbers are sparse: 1 to 8, then 16, 24, 25 and on up to 169. Other code addresses rows by
// number. writeAccessCode names row 137 (manu_alarm_enable_code), deviceReset names row 148
// (manu_reset_device), and switchOperatingMode changes row 2 (manu_mode). Row 6 takes
// meas_value_units as its unit, the variable that updateMeasValueUnits fills. Rows 113 and 131 use
// unit_min_sec, which copyUnitMinSec sets from row 130.
constexpr ParameterRow kMain[] = {
    {1, "manu_meas_value_temperature", "unit_deg"},
    {2, "manu_mode", "unit_none"},
    {3, "manu_meas_value_unit", "unit_none"},
    {4, "manu_pressure_compensation", "unit_none"},
    {5, "manu_altitude", "unit_meter"},
    {6, "manu_altitude_range", "meas_value_units"},
    {7, "manu_damping_measure_value", "unit_none"},
    {8, "manu_analog_value", "unit_nA"},
    {16, "manu_salinity", "unit_percent"},
    {24, "manu_temperature_process_entry", "unit_deg"},
    {25, "manu_temperature_offset", "unit_deg"},
    {32, "manu_output_select_output", "unit_none"},
    {33, "manu_output2_select_unit", "unit_none"},
    {34, "manu_output_select_type", "unit_none"},
    {48, "manu_relay_select_relay", "unit_none"},
    {49, "manu_relay_function", "unit_none"},
    {50, "manu_relay_enabled", "unit_none"},
    {80, "manu_input_control_switch", "unit_none"},
    {81, "manu_input_switch_off_delay", "unit_sec"},
    {82, "manu_input_switch_on_delay", "unit_sec"},
    {83, "manu_input_off_limit", "unit_percent"},
    {84, "manu_input_switch_off_dir", "unit_none"},
    {85, "manu_input_PID_control", "unit_none"},
    {86, "manu_input_intusion_ampl", "unit_percent"},
    {112, "manu_check_threshold_enabled", "unit_none"},
    {113, "manu_check_error_delay", "unit_min_sec"},
    {116, "manu_check_monitoring_enabled", "unit_none"},
    {117, "manu_check_low_alarm_time_max", "unit_min"},
    {118, "manu_check_high_alarm_time_max", "unit_min"},
    {128, "phys_actual_error_code", "unit_none"},
    {129, "manu_alarm_contact_type", "unit_none"},
    {130, "manu_alarm_delay_unit", "unit_none"},
    {131, "manu_alarm_delay", "unit_min_sec"},
    {132, "manu_alarm_error_code_select", "unit_none"},
    {133, "manu_alarm_error_state", "unit_none"},
    {134, "manu_alarm_contact_enabled", "unit_none"},
    {135, "manu_alarm_current_enabled", "unit_none"},
    {136, "manu_alarm_cleaning_trigger", "unit_none"},
    {137, "manu_alarm_enable_code", "unit_none"},
    {144, "manu_hold_configuration", "unit_none"},
    {146, "manu_s_version_enabled", "unit_none"},
    {147, "manu_cleaning_function_enabled", "unit_none"},
    {148, "manu_reset_device", "unit_none"},
    {160, "phys_tag_desc", "unit_none"},
    {161, "phys_device_bus_address", "unit_none"},
    {162, "manu_SW_version", "unit_none"},
    {163, "manu_Serial_No", "unit_none"},
    {166, "current_input_enabled", "unit_none"},
    {167, "manu_pressure_enabled", "unit_none"},
    {168, "manu_contact_number", "unit_none"},
    {169, "manu_relay_number", "unit_none"},
};

// The measured-value parameters, whose scale follows the operating mode.
constexpr ElementDef kManuMode[] = {
    {.index = 0, .name = "manu_meas_value_main"},
    {.index = 36, .name = "manu_output_lin_low_meas"},
    {.index = 37, .name = "manu_output_lin_high_meas"},
    {.index = 38, .name = "manu_output_tab_val_meas"},
    {.index = 64, .name = "manu_relay_pv_switch_on"},
    {.index = 65, .name = "manu_relay_pv_switch_off"},
    {.index = 68, .name = "manu_relay_pv_alarm_threshold"},
    {.index = 114, .name = "manu_check_threshold_low"},
    {.index = 115, .name = "manu_check_threshold_high"},
    {.index = 119, .name = "manu_check_limit_value"},
};

// Holds only index 64, the PID set point. Like kManuMode it is a plain element table with no unit
// column, so kValueArrays gives it no unit array.
constexpr ElementDef kManuMode1[] = {
    {.index = 64, .name = "manu_relay_PID_nominal_value"},
};

// Linear current output, indices 35 to 37. Indices 36 and 37 also appear in kManuMode as the
// measured-value limits. The arrays are separate, so the same number names a temperature limit
// here and a measured-value limit there.
constexpr ParameterRow k2Lin[] = {
    {35, "manu_output_lin_current_range", "unit_none"},
    {36, "manu_output_lin_low_temp", "unit_deg"},
    {37, "manu_output_lin_high_temp", "unit_deg"},
};

// Uses the same linear indices, with the measured-value limits in place of the temperature ones,
// and index 35 repeats k2Lin's current range. It is written as elements without units, so no unit
// array is built for it.
constexpr ElementDef k2LinC2MeasVal[] = {
    {.index = 35, .name = "manu_output_lin_current_range"},
    {.index = 36, .name = "manu_output_lin_low_c2_meas_val"},
    {.index = 37, .name = "manu_output_lin_high_c2_meas_val"},
};

// Simulated output: a single row at index 35, which gives a one-element variable array and a
// one-element unit array.
constexpr ParameterRow k2Sim[] = {
    {35, "manu_output_sim_value", "unit_mA"},
};

// Table output, indices 35 to 40. Here index 38 is a temperature in unit_deg.
constexpr ParameterRow k2Tab[] = {
    {35, "manu_output_tab_option", "unit_none"},
    {36, "manu_output_tab_pair_count", "unit_none"},
    {37, "manu_output_tab_pair_select", "unit_none"},
    {38, "manu_output_tab_val_temp", "unit_deg"},
    {39, "manu_output_tab_val_current", "unit_mA"},
    {40, "manu_output_tab_status", "unit_none"},
};

// Matches k2Tab row for row except index 38, whose value is a measured value with unit_manu_mode.
constexpr ParameterRow k2TabC2MeasVal[] = {
    {35, "manu_output_tab_option", "unit_none"},
    {36, "manu_output_tab_pair_count", "unit_none"},
    {37, "manu_output_tab_pair_select", "unit_none"},
    {38, "manu_output_tab_val_c2_meas_val", "unit_manu_mode"},
    {39, "manu_output_tab_val_current", "unit_mA"},
    {40, "manu_output_tab_status", "unit_none"},
};

// Relay in limit mode, indices 64 to 69. Indices 64, 65 and 68 share their numbers with
// kManuMode's relay_pv switch-on, switch-off and alarm-threshold entries, but they sit in a
// separate array.
constexpr ParameterRow k4PvTemp[] = {
    {64, "manu_relay_temp_switch_on", "unit_deg"},
    {65, "manu_relay_temp_switch_off", "unit_deg"},
    {66, "manu_relay_switch_on_delay", "unit_sec"},
    {67, "manu_relay_switch_off_delay", "unit_sec"},
    {68, "manu_relay_temp_alarm_threshold", "unit_deg"},
    {69, "manu_relay_min_max", "unit_none"},
};

// Parameter 64, the set point, is in variable_array_manu_mode_1: its scale
// follows the operating mode.
constexpr ParameterRow k4Pid[] = {
    {65, "manu_relay_PID_Kp", "unit_none"},
    {66, "manu_relay_PID_Tn", "unit_min"},
    {67, "manu_relay_PID_Tv", "unit_min"},
    {68, "manu_relay_PID_charac", "unit_none"},
    {69, "manu_relay_PID_mode", "unit_none"},
    {70, "manu_relay_PID_pulse_period", "unit_sec"},
    {71, "manu_relay_PID_pulse_freq", "unit_none"},
    {72, "manu_relay_PID_switch_on_min", "unit_sec"},
    {73, "manu_relay_PID_basic_load", "unit_percent"},
};

// Timer relay, indices 64 to 66. Like k4PvTemp and k4Clean it starts at 64, and each relay table
// becomes its own variable and unit array pair.
constexpr ParameterRow k4Timer[] = {
    {64, "manu_relay_timer_clean_time", "unit_sec"},
    {65, "manu_relay_timer_pause_time", "unit_min"},
    {66, "manu_relay_timer_pause_time_min", "unit_min"},
};

// Cleaning relay, indices 64 to 71.
constexpr ParameterRow k4Clean[] = {
    {64, "manu_relay_clean_start_pulse", "unit_none"},
    {65, "manu_relay_clean_start_time", "unit_sec"},
    {66, "manu_relay_clean_time", "unit_sec"},
    {67, "manu_relay_clean_after_time", "unit_sec"},
    {68, "manu_relay_clean_cycles", "unit_none"},
    {69, "manu_relay_clean_time_pause", "unit_min"},
    {70, "manu_relay_clean_time_pause_min", "unit_min"},
    {71, "manu_relay_clean_economy", "unit_none"},
};

// The variables whose change moves the loop current.
constexpr ElementDef kLoopWarning[] = {
    {.index = 0, .name = "meas_upper_range_value"},
    {.index = 1, .name = "meas_lower_range_value"},
    {.index = 2, .name = "meas_damping_value"},
    {.index = 3, .name = "manu_output_select_type"},
    {.index = 4, .name = "manu_output_lin_current_range"},
    {.index = 5, .name = "manu_output_lin_low_meas"},
    {.index = 6, .name = "manu_output_lin_low_temp"},
    {.index = 7, .name = "manu_output_lin_high_meas"},
    {.index = 8, .name = "manu_output_lin_high_temp"},
    {.index = 9, .name = "manu_output_sim_value"},
};

// Two collections: PV at index 1 and SV at index 2. Each text is one string joined from adjacent
// literals. It begins with an untagged segment, followed by segments that each come after a |fr|,
// |de| or |kt| marker.
constexpr ElementDef kDynamicVariables[] = {
    {.index = 1,
     .name = "meas_var",
     .kind = kCollection,
     .description = "PV|fr|VP|de|PV|kt|.b.PV.e.",
     .help = "Primary Variable- Digital representation that tracks the Analog Output(if it exists) "
             "Number 1, under normal operating modes."
             "|fr|Variable primaire- Représentation numérique qui, dans les modes de fonctionnement "
             "normaux, suit la sortie analogique numéro 1 (si elle existe)."
             "|de|Erste Variable- digitaler Meßwert der den analogen Ausgang Nr.1 steuert (falls "
             "vorhanden), bei normaler Betriebsart."
             "|kt|itizi hennsuu - no-maru opere-thinngu mo-dodeno "
             "anarogusyuturyoku(sonnzaisurubaai).b.No.1.e.no dezitaruhyouzidesu."},
    {.index = 2,
     .name = "meas_var_sv",
     .kind = kCollection,
     .description = "SV|fr|SV|de|SV|kt|.b.SV.e.",
     .help = "Secondary Variable- Digital representation that tracks the Analog Output(if it exists) "
             "Number 2, under normal operating modes."
             "|fr|Variable secondaire- Représentation numérique qui, dans les modes de fonctionnement "
             "normaux, suit la sortie analogique numéro 2 (si elle existe)."
             "|de|Zweite Variable- digitaler Meßwert der den analogen Ausgang Nr.2 steuert (falls "
             "vorhanden), bei normaler Betriebsart."
             "|kt|nizi hennsuu - no-maru opere-thinngu mo-dodeno "
             "anarogusyuturyoku(sonnzaisurubaai).b.No.2.e.no dezitaruhyouzidesu."},
};

// Lists every table in this file, so a row added out of index order stops the build. A new table
// is checked only once it is added to this list.
static_assert(ascendingIndices(kMain) && ascendingIndices(kManuMode) && ascendingIndices(kManuMode1) &&
              ascendingIndices(k2Lin) && ascendingIndices(k2LinC2MeasVal) && ascendingIndices(k2Sim) &&
              ascendingIndices(k2Tab) && ascendingIndices(k2TabC2MeasVal) &&
              ascendingIndices(k4PvTemp) && ascendingIndices(k4Pid) && ascendingIndices(k4Timer) &&
              ascendingIndices(k4Clean) && ascendingIndices(kLoopWarning) &&
              ascendingIndices(kDynamicVariables),
              "elements are added in ascending index order");

// column takes one member from each row, so the two kMain arrays have the same length and order.
// For example, the row for 5 yields manu_altitude in the variable array and unit_meter in the unit
// array.
constexpr auto kMainVariables = column(kMain, &ParameterRow::variable);
constexpr auto kMainUnits = column(kMain, &ParameterRow::unit);
// Splits the linear-output table the same way; k2LinC2MeasVal is already an element table and is
// not split.
constexpr auto k2LinVariables = column(k2Lin, &ParameterRow::variable);
constexpr auto k2LinUnits = column(k2Lin, &ParameterRow::unit);
constexpr auto k2SimVariables = column(k2Sim, &ParameterRow::variable);
constexpr auto k2SimUnits = column(k2Sim, &ParameterRow::unit);
constexpr auto k2TabVariables = column(k2Tab, &ParameterRow::variable);
constexpr auto k2TabUnits = column(k2Tab, &ParameterRow::unit);
// This variant keeps its own unit array, so index 38 gets unit_manu_mode here while
// unit_array_2_tab gives unit_deg.
constexpr auto k2TabC2MeasValVariables = column(k2TabC2MeasVal, &ParameterRow::variable);
constexpr auto k2TabC2MeasValUnits = column(k2TabC2MeasVal, &ParameterRow::unit);
constexpr auto k4PvTempVariables = column(k4PvTemp, &ParameterRow::variable);
constexpr auto k4PvTempUnits = column(k4PvTemp, &ParameterRow::unit);
// The PID pair starts at 65; index 64 is found only in variable_array_manu_mode_1.
constexpr auto k4PidVariables = column(k4Pid, &ParameterRow::variable);
constexpr auto k4PidUnits = column(k4Pid, &ParameterRow::unit);
constexpr auto k4TimerVariables = column(k4Timer, &ParameterRow::variable);
constexpr auto k4TimerUnits = column(k4Timer, &ParameterRow::unit);
constexpr auto k4CleanVariables = column(k4Clean, &ParameterRow::variable);
constexpr auto k4CleanUnits = column(k4Clean, &ParameterRow::unit);

// Gives each array its name. A variable array built by column sits directly before its unit array.
// The element tables (manu_mode, manu_mode_1, 2_lin_c2_meas_val, loop_warning_variables and
// dynamic_variables) each appear once, with no unit array. Only dynamic_variables carries help
// text.
constexpr ArrayDef kValueArrays[] = {
    {.name = "variable_array_main", .elements = kMainVariables},
    {.name = "unit_array_main", .elements = kMainUnits},
    {.name = "variable_array_manu_mode", .elements = kManuMode},
    {.name = "variable_array_manu_mode_1", .elements = kManuMode1},
    {.name = "variable_array_2_lin", .elements = k2LinVariables},
    {.name = "unit_array_2_lin", .elements = k2LinUnits},
    {.name = "variable_array_2_lin_c2_meas_val", .elements = k2LinC2MeasVal},
    {.name = "variable_array_2_sim", .elements = k2SimVariables},
    {.name = "unit_array_2_sim", .elements = k2SimUnits},
    {.name = "variable_array_2_tab", .elements = k2TabVariables},
    {.name = "unit_array_2_tab", .elements = k2TabUnits},
    {.name = "variable_array_2_tab_c2_meas_val", .elements = k2TabC2MeasValVariables},
    {.name = "unit_array_2_tab_c2_meas_val", .elements = k2TabC2MeasValUnits},
    {.name = "variable_array_4_pvtemp", .elements = k4PvTempVariables},
    {.name = "unit_array_4_pvtemp", .elements = k4PvTempUnits},
    {.name = "variable_array_4_PID", .elements = k4PidVariables},
    {.name = "unit_array_4_PID", .elements = k4PidUnits},
    {.name = "variable_array_4_timer", .elements = k4TimerVariables},
    {.name = "unit_array_4_timer", .elements = k4TimerUnits},
    {.name = "variable_array_4_clean", .elements = k4CleanVariables},
    {.name = "unit_array_4_clean", .elements = k4CleanUnits},
    {.name = "loop_warning_variables", .elements = kLoopWarning},
    {.name = "dynamic_variables",
     .help = "Dynamic Variable- Digital measurement that changes with respect to time without user "
             "intervention."
             "|fr|Variable dynamique- Mesure numérique qui varie dans le temps sans intervention de "
             "l'utilisateur."
             "|de|Dynamische Variable- digitaler Meßwert, der sich ohne Eingriff des Benutzers "
             "zeitlich ändert."
             "|kt|dainamikku hennsuu - yu-za-no sousanasini zikanntotomoni hennkasuru "
             "dezitaru sokuteitidesu.",
     .elements = kDynamicVariables},
};

} // namespace

// Returns a span over the static table, which stays valid for the whole program.
std::span<const ArrayDef> valueArrays() { return kValueArrays; }

} // namespace dd
