// Current outputs and their tables.
#include "items/variables/measured_value_scale.h"
#include "items/variables/validity_rules.h"
#include "items/variables/variables.h"

namespace dd {

namespace {

// Same text as the constant of this name in measurement.cpp, kept separate by the unnamed
// namespace. It is used for the fixed temperature ranges of the linear and table outputs and as
// value 0 of output 2's parameter.
constexpr std::string_view kDegC = "degC|fr|°C|de|°C|kt|.b.°C.e.";
constexpr std::string_view kMilliampere = "mA|kt|.b.mA.e.";
// Ends the list built by tablePairs, both when there is no table and after the last pair.
constexpr std::string_view kReady = "Ready|de|Fertig";

// Value 0 is output 1 and value 1 is output 2. simulationMinimum and tableMethod test
// manu_output_select_output against these values.
constexpr EnumDef kOutputNumbers[] = {{0, "1"}, {1, "2"}};
constexpr EnumDef kCurrentRanges[] = {{0, "0-20 mA"}, {1, "4-20 mA"}};
constexpr EnumDef kTableOptions[] = {{0, "Read|de|Lesen"}, {1, "Edit|de|Editieren"}};
// Values 0 to 3 match highest = 3 on the read-only manu_output_tab_status.
constexpr EnumDef kTableStates[] = {
    {0, "OK"},
    {1, "Please wait|de|Bitte warten"},
    {2, "In progress|de|In Arbeit"},
    {3, "Inval.data|de|Ungült.Daten"},
};

// The table and the simulation need the S-version and a device addressed as
// the only one on its loop; linear scaling is always there.
void outputTypes(const Context& ctx, EnumEntries& entries) {
    // The table depends on manu_s_version_enabled not being 0. Simulation is offered only when
    // both the physical bus address and the polling address read 0. Linear is added
    // unconditionally, so the list is never empty. The values 0 to 2 stay fixed whichever entries
    // are present, matching highest = 2 on manu_output_select_type.
    if (isNot<"manu_s_version_enabled", 0>(ctx)) entries.add(2, "Table|de|Tabelle");
    if (both<is<"phys_device_bus_address", 0>, is<"polling_address", 0>>(ctx)) entries.add(1, "Simul.");
    entries.add(0, "Linear");
}

// Output 2 carries the temperature, the measured value in the unit of the
// operating mode, or the controller's output.
void secondOutputParameters(const Context& ctx, EnumEntries& entries) {
    // Value 0 (temperature) and value 2 (controller) are always offered; value 1 names the
    // measured value's unit. In mode 0 the unit variable picks the text: unit 1, for example,
    // gives "ppm". If that unit is none of 0, 1 or 2, no value 1 is added and only 0 and 2 remain.
    // Mode 1 gives "%SAT", and every other mode falls through to "hPa".
    entries.add(0, kDegC);
    if (is<"manu_mode", 0>(ctx)) {
        if (is<"manu_meas_value_unit", 2>(ctx)) entries.add(1, "ppb");
        if (is<"manu_meas_value_unit", 1>(ctx)) entries.add(1, "ppm");
        if (is<"manu_meas_value_unit", 0>(ctx)) entries.add(1, "mg/l");
    } else if (is<"manu_mode", 1>(ctx)) {
        entries.add(1, "%SAT");
    } else {
        entries.add(1, "hPa");
    }
    entries.add(2, "P-Regler");
}

// The pairs of the table, then one more entry that ends the editing. Without
// a table only that last entry is offered.
void tablePairs(const Context& ctx, EnumEntries& entries) {
    // Any select type other than 2 means there is no table, so the list holds just value 1, the
    // ending entry.
    if (isNot<"manu_output_select_type", 2>(ctx)) {
        entries.add(1, kReady);
        return;
    }
    // Pair numbers start at 1, so pair p uses kNumbers[p - 1]. n never exceeds 10, which keeps the
    // index within the ten texts.
    static constexpr std::string_view kNumbers[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    const auto count = readVariable(ctx, "manu_output_tab_pair_count");
    // The count is matched against each of 1 to 10 rather than used directly, so only those exact
    // values build a list. For a count of 3 the entries are 1 "1", 2 "2", 3 "3" and 4 "Ready". A
    // count of 10 reaches value 11, the highest allowed on manu_output_tab_pair_select. A count
    // outside 1 to 10 adds nothing and leaves the list empty.
    for (std::int32_t n = 1; n <= 10; ++n) {
        if (!valueEquals(count, n)) continue;
        for (std::int32_t pair = 1; pair <= n; ++pair) entries.add(pair, kNumbers[pair - 1]);
        entries.add(n + 1, kReady);
        return;
    }
}

// The table of output 2 has its own methods while it carries the second
// measured value.
std::string_view tableMethod(const Context& ctx, std::string_view plain, std::string_view secondValue) {
    // The second-value methods are chosen only when output 2 is selected (value 1) and its
    // parameter is value 1, the measured value. Every other combination, including output 1 being
    // selected, gets the plain method.
    const bool second = is<"manu_output_select_output", 1>(ctx) && is<"manu_output2_select_unit", 1>(ctx);
    return second ? secondValue : plain;
}
// Each of these three wrappers hands tableMethod the plain and the second-value name of one table
// variable's postEdit method.
std::string_view tableOptionMethod(const Context& ctx) {
    return tableMethod(ctx, "send_manu_output_tab_option", "send_manu_output_tab_option_c2_meas_val");
}
std::string_view tablePairCountMethod(const Context& ctx) {
    return tableMethod(ctx, "send_manu_output_tab_pair_count", "send_manu_output_tab_pair_count_c2_meas_val");
}
std::string_view tablePairSelectMethod(const Context& ctx) {
    return tableMethod(ctx, "send_manu_output_tab_pair_select", "send_manu_output_tab_pair_select_c2_meas_val");
}

// Output 1 is a 4-20 mA output; output 2 may be simulated down to 0 mA.
Number simulationMinimum(const Context& ctx) { return is<"manu_output_select_output", 0>(ctx) ? 4 : 0; }
// Only the minimum is derived; the 22 mA maximum comes from manu_output_sim_value's own max field.
// With output 1 selected the simulated value may range from 4 to 22 mA, and with output 2 from 0
// to 22 mA.
constexpr ConditionalLimits kSimulationLimits{.minBy = simulationMinimum};

// The low, high and table values come in three variants, for the measured value, the temperature
// and the second measured value, each under its own validity rule. The measured-value variants
// take their limits and formats from kMeasuredValueScale. The temperature variants use a fixed -10
// to 60 °C at one decimal, the same range as manu_temperature_process_entry. The table pair count
// and all four table values use TableEdit handling, while the table status is read-only.
constexpr VariableDef kOutputs[] = {
    {.name = "manu_output_select_output",
     .validity = validity::kOneContact,
     .label = "Sel.output|de|Ausw.Ausgang",
     .classBits = bits({4}),
     .type = TypeCode::Enumerated,
     .size = 1,
     .highest = 1,
     .entries = kOutputNumbers,
     .handling = Handling::UnlockDependent,
     .postEdit = "send_manu_output_select_output"},
    {.name = "manu_output2_select_unit",
     .validity = validity::kSecondOutputSelected,
     .label = "Parameter",
     .classBits = bits({4}),
     .type = TypeCode::Enumerated,
     .size = 1,
     .highest = 5,
     .entriesBy = secondOutputParameters,
     .handling = Handling::UnlockDependent,
     .postEdit = "send_manu_output2_select_unit"},
    {.name = "manu_output_select_type",
     .label = "Sel.type|de|Ausw.Typ",
     .classBits = bits({4}),
     .type = TypeCode::Enumerated,
     .size = 1,
     .highest = 2,
     .entriesBy = outputTypes,
     .handling = Handling::UnlockDependent,
     .postEdit = "send_manu_output_select_type"},
    {.name = "manu_output_lin_current_range",
     .validity = validity::kLinearOutput,
     .label = "Cur.range|de|Strombereich",
     .classBits = bits({4}),
     .type = TypeCode::Enumerated,
     .size = 1,
     .highest = 1,
     .entries = kCurrentRanges,
     .handling = Handling::UnlockDependent},
    {.name = "manu_output_lin_low_meas",
     .validity = validity::kLinearMeasuredValue,
     .label = "Low value|de|Anfangswert",
     .classBits = bits({4}),
     .type = TypeCode::Float,
     .limitsBy = &kMeasuredValueScale,
     .handling = Handling::UnlockDependent},
    {.name = "manu_output_lin_low_temp",
     .validity = validity::kLinearTemperature,
     .label = "Low value|de|Anfangswert",
     .classBits = bits({4}),
     .constantUnit = kDegC,
     .type = TypeCode::Float,
     .min = -10,
     .max = 60,
     .displayFormat = ".1f",
     .editFormat = ".1f",
     .handling = Handling::UnlockDependent},
    {.name = "manu_output_lin_low_c2_meas_val",
     .validity = validity::kLinearSecondValue,
     .label = "Low value|de|Anfangswert",
     .classBits = bits({4}),
     .type = TypeCode::Float,
     .limitsBy = &kMeasuredValueScale,
     .handling = Handling::UnlockDependent},
    {.name = "manu_output_lin_high_meas",
     .validity = validity::kLinearMeasuredValue,
     .label = "High value|de|Endwert",
     .classBits = bits({4}),
     .type = TypeCode::Float,
     .limitsBy = &kMeasuredValueScale,
     .handling = Handling::UnlockDependent},
    {.name = "manu_output_lin_high_temp",
     .validity = validity::kLinearTemperature,
     .label = "High value|de|Endwert",
     .classBits = bits({4}),
     .constantUnit = kDegC,
     .type = TypeCode::Float,
     .min = -10,
     .max = 60,
     .displayFormat = ".1f",
     .editFormat = ".1f",
     .handling = Handling::UnlockDependent},
    {.name = "manu_output_lin_high_c2_meas_val",
     .validity = validity::kLinearSecondValue,
     .label = "High value|de|Endwert",
     .classBits = bits({4}),
     .type = TypeCode::Float,
     .limitsBy = &kMeasuredValueScale,
     .handling = Handling::UnlockDependent},
    {.name = "manu_output_sim_value",
     .validity = validity::kSimulatedOutput,
     .label = "Sim.value|de|Sim.wert",
     .classBits = bits({4}),
     .constantUnit = kMilliampere,
     .type = TypeCode::Float,
     .max = 22,
     .displayFormat = ".2f",
     .editFormat = ".2f",
     .limitsBy = &kSimulationLimits,
     .handling = Handling::UnlockDependent},
    {.name = "manu_output_tab_option",
     .validity = validity::kTableOutput,
     .label = "Sel.table|de|Ausw.Tabelle",
     .classBits = bits({4}),
     .type = TypeCode::Enumerated,
     .size = 1,
     .highest = 1,
     .entries = kTableOptions,
     .handling = Handling::UnlockDependent,
     .postEditBy = tableOptionMethod},
    {.name = "manu_output_tab_pair_count",
     .validity = validity::kTableOutput,
     .label = "Number elem.|de|Anzahl Elem.",
     .classBits = bits({4}),
     .type = TypeCode::Unsigned,
     .size = 1,
     .min = 1,
     .max = 10,
     .displayFormat = "2u",
     .editFormat = "2u",
     .handling = Handling::TableEdit,
     .postEditBy = tablePairCountMethod},
    {.name = "manu_output_tab_pair_select",
     .validity = validity::kTableOutput,
     .label = "Sel.element|de|Ausw.Element",
     .classBits = bits({4}),
     .type = TypeCode::Enumerated,
     .size = 1,
     .highest = 11,
     .entriesBy = tablePairs,
     .handling = Handling::UnlockDependent,
     .postEditBy = tablePairSelectMethod},
    {.name = "manu_output_tab_val_meas",
     .validity = validity::kTableMeasuredValue,
     .label = "Meas.value|de|Meßwert",
     .classBits = bits({4}),
     .type = TypeCode::Float,
     .limitsBy = &kMeasuredValueScale,
     .handling = Handling::TableEdit},
    {.name = "manu_output_tab_val_temp",
     .validity = validity::kTableTemperature,
     .label = "Meas.value|de|Meßwert",
     .classBits = bits({4}),
     .constantUnit = kDegC,
     .type = TypeCode::Float,
     .min = -10,
     .max = 60,
     .displayFormat = ".1f",
     .editFormat = ".1f",
     .handling = Handling::TableEdit},
    {.name = "manu_output_tab_val_c2_meas_val",
     .validity = validity::kTableSecondValue,
     .label = "Meas.value|de|Meßwert",
     .classBits = bits({4}),
     .type = TypeCode::Float,
     .limitsBy = &kMeasuredValueScale,
     .handling = Handling::TableEdit},
    {.name = "manu_output_tab_val_current",
     .validity = validity::kTableOutput,
     .label = "Cur.value|de|Stromwert",
     .classBits = bits({4}),
     .constantUnit = kMilliampere,
     .type = TypeCode::Float,
     .min = 0,
     .max = 20,
     .displayFormat = ".2f",
     .editFormat = ".2f",
     .handling = Handling::TableEdit},
    {.name = "manu_output_tab_status",
     .validity = validity::kTableOutput,
     .label = "Status",
     .classBits = bits({4}),
     .type = TypeCode::Enumerated,
     .size = 1,
     .highest = 3,
     .entries = kTableStates,
     .handling = Handling::ReadOnly},
};

} // namespace

// Returns a view of the constant table with static storage, so the span stays valid for the whole
// program and nothing is copied.
std::span<const VariableDef> outputVariables() { return kOutputs; }

} // namespace dd
