// Read and write of variable-array members.
//
// A member is named by its index byte, the first byte of the request. The
// transaction number tells the tables apart: 256 times the group of the
// member table plus the index, and 4864 on for individual exchanges.
#include <algorithm>
#include <array>
#include <initializer_list>

#include "items/commands/commands.h"
#include "items/commands/response_codes.h"

namespace dd {

namespace {

// One member exchange: index, unit and value, in frame order. A read sends
// the index alone, a write all three; both replies carry all three.
struct MemberExchange {
    // Decoded twice: member() takes number % 256 as the index byte and inGroups takes number / 256
    // as the group, so 4387 gives group 17 and index 35.
    std::int32_t number;
    // Held by value, so the TransactionDef spans made from an exchange point into it; exchanges
    // must therefore live in the static tables below.
    std::array<DataItemDef, 3> fields;
};

// Derives the index byte from the number, so a member's index and its transaction number cannot
// disagree: member(262, ...) sends index 6.
constexpr MemberExchange member(std::int32_t number, std::string_view unit, std::string_view value) {
    return {number, {constant(static_cast<std::int16_t>(number % 256)), variable(unit), variable(value)}};
}

// The members of groups 1 to 18, the same for reading and writing.
constexpr MemberExchange kMembers[] = {
    // 1: variable_array_main (and manu_hold_time, which the array does not hold)
    member(257, "unit_deg", "manu_meas_value_temperature"),
    member(258, "unit_none", "manu_mode"),
    member(259, "unit_none", "manu_meas_value_unit"),
    member(260, "unit_none", "manu_pressure_compensation"),
    member(261, "unit_meter", "manu_altitude"),
    member(262, "meas_value_units", "manu_altitude_range"),
    member(263, "unit_none", "manu_damping_measure_value"),
    member(264, "unit_nA", "manu_analog_value"),
    member(272, "unit_percent", "manu_salinity"),
    member(280, "unit_deg", "manu_temperature_process_entry"),
    member(281, "unit_deg", "manu_temperature_offset"),
    member(288, "unit_none", "manu_output_select_output"),
    member(289, "unit_none", "manu_output2_select_unit"),
    member(290, "unit_none", "manu_output_select_type"),
    member(304, "unit_none", "manu_relay_select_relay"),
    member(305, "unit_none", "manu_relay_function"),
    member(306, "unit_none", "manu_relay_enabled"),
    member(336, "unit_none", "manu_input_control_switch"),
    member(337, "unit_sec", "manu_input_switch_off_delay"),
    member(338, "unit_sec", "manu_input_switch_on_delay"),
    member(339, "unit_percent", "manu_input_off_limit"),
    member(340, "unit_none", "manu_input_switch_off_dir"),
    member(341, "unit_none", "manu_input_PID_control"),
    member(342, "unit_percent", "manu_input_intusion_ampl"),
    member(368, "unit_none", "manu_check_threshold_enabled"),
    member(369, "unit_min_sec", "manu_check_error_delay"),
    member(372, "unit_none", "manu_check_monitoring_enabled"),
    member(373, "unit_min", "manu_check_low_alarm_time_max"),
    member(374, "unit_min", "manu_check_high_alarm_time_max"),
    member(384, "unit_none", "phys_actual_error_code"),
    member(385, "unit_none", "manu_alarm_contact_type"),
    member(386, "unit_none", "manu_alarm_delay_unit"),
    member(387, "unit_min_sec", "manu_alarm_delay"),
    member(388, "unit_none", "manu_alarm_error_code_select"),
    member(389, "unit_none", "manu_alarm_error_state"),
    member(390, "unit_none", "manu_alarm_contact_enabled"),
    member(391, "unit_none", "manu_alarm_current_enabled"),
    member(392, "unit_none", "manu_alarm_cleaning_trigger"),
    member(393, "unit_none", "manu_alarm_enable_code"),
    member(400, "unit_none", "manu_hold_configuration"),
    member(401, "unit_sec", "manu_hold_time"),
    member(402, "unit_none", "manu_s_version_enabled"),
    member(403, "unit_none", "manu_cleaning_function_enabled"),
    member(404, "unit_none", "manu_reset_device"),
    member(416, "unit_none", "phys_tag_desc"),
    member(417, "unit_none", "phys_device_bus_address"),
    member(418, "unit_none", "manu_SW_version"),
    member(419, "unit_none", "manu_Serial_No"),
    member(422, "unit_none", "current_input_enabled"),
    member(423, "unit_none", "manu_pressure_enabled"),
    member(424, "unit_none", "manu_contact_number"),
    member(425, "unit_none", "manu_relay_number"),
    // 2: variable_array_manu_mode
    member(512, "unit_manu_mode", "manu_meas_value_main"),
    member(548, "unit_manu_mode", "manu_output_lin_low_meas"),
    member(549, "unit_manu_mode", "manu_output_lin_high_meas"),
    member(550, "unit_manu_mode", "manu_output_tab_val_meas"),
    member(576, "unit_manu_mode", "manu_relay_pv_switch_on"),
    member(577, "unit_manu_mode", "manu_relay_pv_switch_off"),
    member(580, "unit_manu_mode", "manu_relay_pv_alarm_threshold"),
    member(626, "unit_manu_mode", "manu_check_threshold_low"),
    member(627, "unit_manu_mode", "manu_check_threshold_high"),
    member(631, "unit_manu_mode", "manu_check_limit_value"),
    // 3: variable_array_manu_mode_1
    member(832, "unit_manu_mode", "manu_relay_PID_nominal_value"),
    // 4: variable_array_2_lin
    member(1059, "unit_none", "manu_output_lin_current_range"),
    member(1060, "unit_deg", "manu_output_lin_low_temp"),
    member(1061, "unit_deg", "manu_output_lin_high_temp"),
    // 5: variable_array_2_sim
    member(1315, "unit_mA", "manu_output_sim_value"),
    // 6: variable_array_2_tab
    member(1571, "unit_none", "manu_output_tab_option"),
    member(1572, "unit_none", "manu_output_tab_pair_count"),
    member(1573, "unit_none", "manu_output_tab_pair_select"),
    member(1574, "unit_deg", "manu_output_tab_val_temp"),
    member(1575, "unit_mA", "manu_output_tab_val_current"),
    member(1576, "unit_none", "manu_output_tab_status"),
    // 7: variable_array_4_pvtemp
    member(1856, "unit_deg", "manu_relay_temp_switch_on"),
    member(1857, "unit_deg", "manu_relay_temp_switch_off"),
    member(1858, "unit_sec", "manu_relay_switch_on_delay"),
    member(1859, "unit_sec", "manu_relay_switch_off_delay"),
    member(1860, "unit_deg", "manu_relay_temp_alarm_threshold"),
    member(1861, "unit_none", "manu_relay_min_max"),
    // 8: variable_array_4_PID
    member(2113, "unit_none", "manu_relay_PID_Kp"),
    member(2114, "unit_min", "manu_relay_PID_Tn"),
    member(2115, "unit_min", "manu_relay_PID_Tv"),
    member(2116, "unit_none", "manu_relay_PID_charac"),
    member(2117, "unit_none", "manu_relay_PID_mode"),
    member(2118, "unit_sec", "manu_relay_PID_pulse_period"),
    member(2119, "unit_none", "manu_relay_PID_pulse_freq"),
    member(2120, "unit_sec", "manu_relay_PID_switch_on_min"),
    member(2121, "unit_percent", "manu_relay_PID_basic_load"),
    // 9: variable_array_4_timer
    member(2368, "unit_sec", "manu_relay_timer_clean_time"),
    member(2369, "unit_min", "manu_relay_timer_pause_time"),
    member(2370, "unit_min", "manu_relay_timer_pause_time_min"),
    // 16: variable_array_4_clean
    member(4160, "unit_none", "manu_relay_clean_start_pulse"),
    member(4161, "unit_sec", "manu_relay_clean_start_time"),
    member(4162, "unit_sec", "manu_relay_clean_time"),
    member(4163, "unit_sec", "manu_relay_clean_after_time"),
    member(4164, "unit_none", "manu_relay_clean_cycles"),
    member(4165, "unit_min", "manu_relay_clean_time_pause"),
    member(4166, "unit_min", "manu_relay_clean_time_pause_min"),
    member(4167, "unit_none", "manu_relay_clean_economy"),
    // 17: variable_array_2_lin_c2_meas_val
    member(4387, "unit_manu_mode", "manu_output_lin_current_range"),
    member(4388, "unit_manu_mode", "manu_output_lin_low_c2_meas_val"),
    member(4389, "unit_manu_mode", "manu_output_lin_high_c2_meas_val"),
    // 18: variable_array_2_tab_c2_meas_val
    member(4643, "unit_none", "manu_output_tab_option"),
    member(4644, "unit_none", "manu_output_tab_pair_count"),
    member(4645, "unit_none", "manu_output_tab_pair_select"),
    member(4646, "unit_manu_mode", "manu_output_tab_val_c2_meas_val"),
    member(4647, "unit_mA", "manu_output_tab_val_current"),
    member(4648, "unit_none", "manu_output_tab_status"),
};

// Group 19, reading: the access code and its backup under one index, the
// cached mode, and exchanges with a fixed unit code in place of a unit variable.
constexpr MemberExchange kIndividualReads[] = {
    {4864, {constant(2), variable("unit_none"), variable("manu_mode_cached")}},
    {4865, {constant(137), variable("unit_none"), variable("manu_alarm_enable_code")}},
    {4866, {constant(137), variable("unit_none"), variable("manu_alarm_enable_code_backup")}},
    {4868, {constant(148), constant(251), variable("manu_reset_device")}},
    {4870, {constant(145), constant(51), variable("manu_hold_time")}},
};

// Group 19, writing: the access code, the three operating modes as fixed
// values, and the two reset requests.
constexpr MemberExchange kIndividualWrites[] = {
    {4864, {constant(137), constant(251), variable("manu_alarm_enable_code")}},
    {4865, {constant(2), constant(251), constant(0)}},
    {4866, {constant(2), constant(251), constant(1)}},
    {4867, {constant(2), constant(251), constant(2)}},
    {4868, {constant(148), constant(251), variable("manu_reset_device")}},
    {4869, {constant(148), constant(251), variable("manu_reset_refresh")}},
    {4870, {constant(145), constant(51), variable("manu_hold_time")}},
};

// An empty table for the command items with no individual exchanges; its std::size adds nothing to
// the array size in memberTransactions.
constexpr std::array<MemberExchange, 0> kNoIndividuals{};

// Chooses only the request shape; the reply is the same either way.
enum class Direction { Read, Write };

// A set of groups, group g as bit g.
constexpr std::uint32_t groups(std::initializer_list<int> list) {
    // Starts empty, so an empty list gives 0, a set that matches no exchange.
    std::uint32_t set = 0;
    // Each group sets its bit, so groups({1, 19}) is 2 plus 524288, which is 524290; a group must
    // be below 32 to fit the set.
    for (int group : list) set |= 1u << group;
    return set;
}

// Shifts the set right by the exchange's group and tests the low bit: exchange 1060 is group 4,
// found in kArray2 but not in kArray1.
constexpr bool inGroups(const MemberExchange& exchange, std::uint32_t set) {
    return (set >> (exchange.number / 256)) & 1u;
}

// Counts only kMembers, never the individual tables; for kArray2 it gives 10 + 1 + 3 + 1 + 6 + 6 =
// 27, the part of the array size those groups contribute.
constexpr std::size_t countIn(std::uint32_t set) {
    return static_cast<std::size_t>(
        std::ranges::count_if(kMembers, [set](const MemberExchange& m) { return inGroups(m, set); }));
}

// A read request carries only the index byte, a write request carries index, unit and value; the
// reply lists the same three, and response_code and device_status are put ahead of them when the
// command is evaluated.
constexpr TransactionDef transactionOf(const MemberExchange& exchange, Direction direction) {
    // A view into the exchange, not a copy, so it stays valid only because every caller passes an
    // element of a static table.
    const std::span<const DataItemDef> fields(exchange.fields);
    return {.number = exchange.number,
            .request = direction == Direction::Read ? fields.first(1) : fields,
            .reply = fields};
}

// The transactions of one command item: the members of its groups and its
// individual exchanges, in ascending order of number.
template <std::uint32_t Set, const auto& Individuals>
constexpr auto memberTransactions(Direction direction) {
    // Sized at compile time from the set and the individual table: kRead1 holds 52 group-1 members
    // plus 5 individual reads, 57 in all.
    std::array<TransactionDef, countIn(Set) + std::size(Individuals)> transactions{};
    auto out = transactions.begin();
    // Fills members first, then individual exchanges, so out reaches the end exactly, because the
    // size above counts the same entries.
    for (const MemberExchange& exchange : kMembers)
        if (inGroups(exchange, Set)) *out++ = transactionOf(exchange, direction);
    // Individual exchanges are taken whole, and their first field is a constant index byte of
    // their own rather than one derived from the number, so reads 4865 and 4866 both send 137.
    for (const MemberExchange& exchange : Individuals) *out++ = transactionOf(exchange, direction);
    // Sorting makes the result independent of table order, since wellFormed requires ascending
    // numbers; equal numbers would survive the sort and fail the check at the end.
    std::ranges::sort(transactions, {}, &TransactionDef::number);
    // Returned by value as a std::array whose size differs per Set, hence the auto return type.
    return transactions;
}

// Bit 19 matches no kMembers entry, since that table stops at group 18; group 19 numbers, 4864 to
// 4870, come in only through the individual tables.
constexpr std::uint32_t kArray1 = groups({1, 19});
constexpr std::uint32_t kArray2 = groups({2, 3, 4, 5, 6, 7});
// Groups 10 to 15 appear in no set and in no table.
constexpr std::uint32_t kArray3 = groups({8, 9, 16, 17, 18});

// Computed entirely at compile time; the CommandDef entries below hold spans into these arrays, so
// the arrays need static storage.
constexpr auto kRead1 = memberTransactions<kArray1, kIndividualReads>(Direction::Read);
// Arrays 2 and 3 carry group members only.
constexpr auto kRead2 = memberTransactions<kArray2, kNoIndividuals>(Direction::Read);
constexpr auto kRead3 = memberTransactions<kArray3, kNoIndividuals>(Direction::Read);
// Writes differ from reads only in their request lists and in the individual table, which has
// seven exchanges against five.
constexpr auto kWrite1 = memberTransactions<kArray1, kIndividualWrites>(Direction::Write);
constexpr auto kWrite2 = memberTransactions<kArray2, kNoIndividuals>(Direction::Write);
constexpr auto kWrite3 = memberTransactions<kArray3, kNoIndividuals>(Direction::Write);

// Every member of groups 1 to 18 belongs to exactly one command item.
static_assert(countIn(kArray1) + countIn(kArray2) + countIn(kArray3) == std::size(kMembers));

using namespace response;
// One list shared by all six commands; wellFormed at the end requires its values to be ascending,
// unique and starting at 0.
constexpr ResponseCodeDef kMemberCodes[] = {kNoSpecificError, kOptionNotAvailable, kTooFewDataBytes,
                                            kWriteProtectedNote};

using enum Operation;
// The three reads share command number 144 and the three writes share 145; they differ only in
// which groups' transactions they carry.
constexpr CommandDef kMemberCommands[] = {
    {.name = "read_member_of_variable_array_1", .number = 144, .operation = Read,
     .transactions = kRead1, .responseCodes = kMemberCodes},
    {.name = "read_member_of_variable_array_2", .number = 144, .operation = Read,
     .transactions = kRead2, .responseCodes = kMemberCodes},
    {.name = "read_member_of_variable_array_3", .number = 144, .operation = Read,
     .transactions = kRead3, .responseCodes = kMemberCodes},
    {.name = "write_member_of_variable_array_1", .number = 145, .operation = Write,
     .transactions = kWrite1, .responseCodes = kMemberCodes},
    {.name = "write_member_of_variable_array_2", .number = 145, .operation = Write,
     .transactions = kWrite2, .responseCodes = kMemberCodes},
    {.name = "write_member_of_variable_array_3", .number = 145, .operation = Write,
     .transactions = kWrite3, .responseCodes = kMemberCodes},
};

// Checked at compile time: an out-of-order or duplicated transaction number or response code, or a
// code list not starting at 0, stops the build.
static_assert(std::ranges::all_of(kMemberCommands, wellFormed));

} // namespace

// A span over the static table, which commandTable takes after the universal commands.
std::span<const CommandDef> memberCommands() { return kMemberCommands; }

} // namespace dd
