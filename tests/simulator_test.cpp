/*
 * Drives the simulator in process through SimLink, with no terminal and a clock the test moves
 * itself. Each send adds time (100 ms unless given), builds the request from the description and
 * decodes the reply by the same transaction. Tests check response codes, device status bits, the
 * values the device holds and how long resets keep it silent. configure edits the device's state
 * between requests. Several tests run their cases in order on one link, so each case starts from
 * the state the case before it left.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "sim/device.h"
#include "sim/exchanges.h"
#include "sim_support.h"

namespace {

using host::Variant;
using testing_support::SimLink;
using testing_support::simOptions;
using namespace std::chrono_literals;

// Masks of the device status byte, tested with & so that other bits set at the same time do not
// matter.
constexpr std::uint8_t kCurrentFixed = sim::status::kCurrentFixed;
constexpr std::uint8_t kColdStart = sim::status::kColdStart;
constexpr std::uint8_t kConfigurationChanged = sim::status::kConfigurationChanged;

// The device's configuration with the values given.
void configure(sim::Simulator& device, std::initializer_list<std::pair<const char*, Variant>> values) {
    // The whole state is copied, the named values are overwritten, and the state is restored, so
    // every value not named keeps what it held.
    auto state = device.state();
    for (const auto& [name, value] : values) state.values[name] = value;
    device.restore(state);
}

// SimLink::send leaves values empty for a silent or empty reply, so this is for replies known to
// carry the variable.
double number(const SimLink::Reply& reply, const char* variable) { return reply.values.at(variable).toNumber(); }

TEST(Simulator, IdentifiesItselfAsTheDescriptionsDevice) {
    sim::Options options = simOptions();
    options.deviceId = 0x123456;
    SimLink link(options);
    const auto reply = link.send("read_unique_identifier");
    ASSERT_EQ(reply.answer.responseCode, 0);
    EXPECT_EQ(reply.values.at("manufacturer_id"), Variant(90));
    EXPECT_EQ(reply.values.at("device_type"), Variant(195));
    EXPECT_EQ(reply.values.at("device_id"), Variant(0x123456));
    EXPECT_EQ(link.device.identity().deviceId, 0x123456u);
    EXPECT_EQ(link.device.identity().manufacturer, 90);
    EXPECT_EQ(link.device.identity().deviceType, 195);
    // Only the first answer after power-up has the cold start bit; the second read of identity no
    // longer shows it.
    EXPECT_EQ(reply.answer.deviceStatus & kColdStart, kColdStart) << "first answer after power-up";
    EXPECT_EQ(link.send("read_unique_identifier").answer.deviceStatus & kColdStart, 0);

    // Command 11 answers only to the device's own tag.
    EXPECT_FALSE(link.send("read_unique_identifier_with_tag", 0, {{"tag", "do 1"}}).answer.silent);
    // A tag other than the device's brings silence, not a response code.
    EXPECT_TRUE(link.send("read_unique_identifier_with_tag", 0, {{"tag", "DO 2"}}).answer.silent);

    options.deviceId = 0x1000000;
    // 0x1000000 is one past the largest three-byte id, and the constructor rejects it.
    EXPECT_THROW(sim::Simulator{options}, std::invalid_argument);
}

// Raw requests bypass the codec, each malformed in one way. A refusal still answers, with a code
// and no data.
TEST(Simulator, RequestsNoTransactionTakesAreRefused) {
    SimLink link;
    struct Case {
        std::uint8_t command;
        std::vector<std::uint8_t> data;
        std::uint8_t responseCode;
    };
    const Case cases[] = {
        {200, {}, 64},           // no such command
        {144, {}, 5},            // no member index
        {144, {99}, 2},          // no table holds index 99
        {145, {137, 251}, 5},    // the code's two bytes missing
        {34, {0x3F, 0x80}, 5},   // half a float
        {6, {}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("command " + std::to_string(c.command));
        // The clock moves on by a second and the new time goes with the request.
        const auto answer = link.device.answer({c.command, c.data}, link.now += 1s);
        ASSERT_FALSE(answer.silent);
        EXPECT_EQ(answer.responseCode, c.responseCode);
        EXPECT_TRUE(answer.data.empty());
    }
}

TEST(Simulator, MemberWritesWaitForTheUnlockCode) {
    SimLink link;
    const auto holdTime = [&](std::int32_t seconds) {
        return link.send("write_member_of_variable_array_1", 401, {{"manu_hold_time", seconds}});
    };
    const auto refused = holdTime(30);
    EXPECT_EQ(refused.answer.responseCode, 7);
    // A refused member write still answers with what the device holds, here the hold time's 10.
    EXPECT_EQ(refused.values.at("manu_hold_time"), Variant(10)) << "the reply carries what the device holds";
    // Universal writes do not depend on the code.
    EXPECT_EQ(link.send("write_message", 0, {{"message", "LOCKED"}}).answer.responseCode, 0);

    struct Step {
        std::int32_t code;
        bool unlocked;
    };
    // Only 22 unlocks; 4711, the other test code, does not, and 0 locks again. Each step writes
    // the hold time equal to the code, so a write that was taken shows as hold time == code.
    const Step steps[] = {{21, false}, {22, true}, {4711, false}, {22, true}, {0, false}};
    for (const auto& step : steps) {
        SCOPED_TRACE("code " + std::to_string(step.code));
        EXPECT_EQ(link.writeAccessCode(step.code).responseCode, 0);
        EXPECT_EQ(link.device.value("manu_alarm_enable_code"), Variant(step.code));
        const auto written = holdTime(step.code);
        EXPECT_EQ(written.answer.responseCode, step.unlocked ? 0 : 7);
        EXPECT_EQ(link.device.value("manu_hold_time") == Variant(step.code), step.unlocked);
    }
    // The download methods write the code through their own transaction and read it back.
    EXPECT_EQ(link.send("write_member_of_variable_array_1", 4864, {{"manu_alarm_enable_code", 22}}).answer.responseCode, 0);
    // Transaction 4866 reads back the copy of the code that 4864 wrote.
    EXPECT_EQ(link.send("read_member_of_variable_array_1", 4866).values.at("manu_alarm_enable_code_backup"), Variant(22));
}

TEST(Simulator, MembersOutsideTheConfigurationAreNotAvailable) {
    SimLink link;
    link.writeAccessCode(22);
    // Pressure compensation needs the S-version with a pressure sensor.
    const auto compensation = [&] {
        return link.send("write_member_of_variable_array_1", 260, {{"manu_pressure_compensation", 1}}).answer.responseCode;
    };
    // Response code 2 refuses members outside the configuration and read-only members alike. Once
    // S-version and pressure sensor are both enabled, the same compensation write is taken.
    EXPECT_EQ(compensation(), 2);
    EXPECT_EQ(link.send("write_member_of_variable_array_1", 258, {{"manu_mode", 5}}).answer.responseCode, 2);
    EXPECT_EQ(link.send("write_member_of_variable_array_1", 261, {{"manu_altitude", 4001}}).answer.responseCode, 2);
    EXPECT_EQ(link.send("write_member_of_variable_array_1", 418, {{"manu_SW_version", 1}}).answer.responseCode, 2)
        << "read-only";
    configure(link.device, {{"manu_s_version_enabled", 1}, {"manu_pressure_enabled", 1}, {"manu_alarm_enable_code", 22}});
    EXPECT_EQ(compensation(), 0);
}

// exchangeFor resolves a raw member request to a transaction: index 64 by the relay function,
// index 35 by the output type. Cases run in order, so the S-version enabled in the seventh case
// still holds for type 2 in the last.
TEST(Simulator, AMemberIndexStandsForTheTableTheConfigurationShows) {
    SimLink link;
    const sim::Request relayParameter{144, {64}}, outputParameter{144, {35}};
    struct Case {
        const char* variable;
        std::int32_t value;
        const sim::Request& request;
        std::int32_t transaction;
    };
    // The output table comes with the S-version.
    const Case cases[] = {
        {"manu_relay_function", 1, relayParameter, 576},  {"manu_relay_function", 2, relayParameter, 1856},
        {"manu_relay_function", 3, relayParameter, 832},  {"manu_relay_function", 4, relayParameter, 2368},
        {"manu_output_select_type", 0, outputParameter, 1059},
        {"manu_output_select_type", 1, outputParameter, 1315},
        {"manu_s_version_enabled", 1, outputParameter, 1315},
        {"manu_output_select_type", 2, outputParameter, 1571},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + " " + std::to_string(c.value));
        configure(link.device, {{c.variable, c.value}});
        const auto exchange = link.device.exchangeFor(c.request);
        ASSERT_TRUE(exchange);
        EXPECT_EQ(exchange->transaction, c.transaction);
    }
}

TEST(Simulator, WriteProtectRefusesTheUniversalWritesWhileOn) {
    const char* commands[] = {"write_polling_address",       "write_message",
                              "write_tag_descriptor_date",   "write_final_assembly_number",
                              "write_pv_damping_value",      "write_pv_range_values",
                              "write_pv_units",              "write_number_of_response_preambles",
                              "write_burst_command_number",  "burst_mode_control"};
    // A fresh link for each setting, so the protected run starts from the factory state again.
    for (std::int32_t protect : {0, 1}) {
        SimLink link;
        configure(link.device, {{"write_protect", protect}, {"manu_alarm_enable_code", 22}});
        for (const char* command : commands) {
            SCOPED_TRACE(std::string(command) + (protect ? " protected" : ""));
            const auto answer = link.send(command).answer;
            EXPECT_EQ(answer.responseCode, protect ? 7 : 0);
            // Reply data is empty exactly when write protection refuses the command.
            EXPECT_EQ(answer.data.empty(), protect == 1);
        }
        EXPECT_EQ(link.send("write_message", 0, {{"message", "CHANGED"}}).answer.responseCode, protect ? 7 : 0);
        // A refused message write leaves the device's message unchanged.
        EXPECT_EQ(link.device.value("message") == Variant("CHANGED"), protect == 0);
        // Neither the flag's command, the fixed current nor the members are write-protected.
        EXPECT_EQ(link.send("reset_configuration_change_flag").answer.responseCode, 0);
        EXPECT_EQ(link.send("enter_exit_fixed_pv_current_mode", 0, {{"meas_analog_value", 0.0}}).answer.responseCode, 0);
        EXPECT_EQ(link.send("write_member_of_variable_array_1", 401).answer.responseCode, 0);
    }
}

TEST(Simulator, FixedCurrentModeHoldsTheLoopCurrent) {
    SimLink link;
    const auto fix = [&](double milliamperes) {
        return link.send("enter_exit_fixed_pv_current_mode", 0, {{"meas_analog_value", milliamperes}});
    };
    // Currents above and below the accepted span get codes 3 and 4, and fixed mode is not entered.
    EXPECT_EQ(fix(22.5).answer.responseCode, 3);
    EXPECT_EQ(fix(3.5).answer.responseCode, 4);
    const auto fixed = fix(12.0);
    ASSERT_EQ(fixed.answer.responseCode, 0);
    EXPECT_EQ(number(fixed, "meas_analog_value"), 12.0);
    // Ten seconds later the current is still 12 mA, so it is held and not measured.
    const auto held = link.send("read_pv_current_and_percent_range", 0, {}, 10s);
    EXPECT_EQ(number(held, "meas_analog_value"), 12.0);
    EXPECT_EQ(held.answer.deviceStatus & kCurrentFixed, kCurrentFixed);

    // 0 mA leaves fixed mode. The current then follows the range again: at 50 % it is 4 + 0.16 ×
    // 50 = 12 mA.
    ASSERT_EQ(fix(0.0).answer.responseCode, 0);
    const auto following = link.send("read_pv_current_and_percent_range");
    EXPECT_NEAR(number(following, "meas_analog_value"), 4.0 + 0.16 * number(following, "meas_percent_range"), 1e-4);
    EXPECT_EQ(following.answer.deviceStatus & kCurrentFixed, 0);

    // In multidrop the loop current stays at 4 mA.
    ASSERT_EQ(link.send("write_polling_address", 0, {{"polling_address", 3}}).answer.responseCode, 0);
    EXPECT_EQ(link.device.identity().pollingAddress, 3);
    EXPECT_EQ(fix(12.0).answer.responseCode, 11);
    const auto multidrop = link.send("read_pv_current_and_percent_range");
    EXPECT_EQ(number(multidrop, "meas_analog_value"), 4.0);
    EXPECT_EQ(multidrop.answer.deviceStatus & kCurrentFixed, kCurrentFixed);
    // Address 16 is out of range and refused with code 2.
    EXPECT_EQ(link.send("write_polling_address", 0, {{"polling_address", 16}}).answer.responseCode, 2);
}

TEST(Simulator, ResetsSilenceTheDeviceForTheResetTime) {
    SimLink link;
    link.send("read_unique_identifier"); // takes the cold start of power-up
    link.writeAccessCode(22);
    ASSERT_EQ(link.send("enter_exit_fixed_pv_current_mode", 0, {{"meas_analog_value", 8.0}}).answer.responseCode, 0);
    const auto reset = link.send("perform_master_reset");
    ASSERT_FALSE(reset.answer.silent);
    EXPECT_EQ(reset.answer.responseCode, 0);
    // Silent at 2 s and 4.9 s after the reset, answering at 5.0 s, so the reset time lies between
    // 4.9 and 5 seconds.
    EXPECT_TRUE(link.send("read_unique_identifier", 0, {}, 2s).answer.silent);
    EXPECT_TRUE(link.send("read_unique_identifier", 0, {}, 2900ms).answer.silent);
    const auto back = link.send("read_unique_identifier", 0, {}, 100ms);
    ASSERT_FALSE(back.answer.silent);
    EXPECT_EQ(back.answer.deviceStatus & kColdStart, kColdStart);
    EXPECT_EQ(back.answer.deviceStatus & kCurrentFixed, 0) << "a restart ends the fixed current";
    EXPECT_EQ(link.device.value("manu_alarm_enable_code"), Variant(0)) << "a restart locks the device";

    // The general reset of the methods brings back the factory's configuration.
    link.writeAccessCode(22);
    ASSERT_EQ(link.send("write_member_of_variable_array_1", 258, {{"manu_mode", 1}}).answer.responseCode, 0);
    ASSERT_EQ(link.send("write_polling_address", 0, {{"polling_address", 2}}).answer.responseCode, 0);
    // Writing 2 to the reset member starts the general reset; the reply still echoes the 2.
    const auto general = link.send("write_member_of_variable_array_1", 404, {{"manu_reset_device", 2}});
    ASSERT_EQ(general.answer.responseCode, 0);
    EXPECT_EQ(general.values.at("manu_reset_device"), Variant(2));
    EXPECT_TRUE(link.send("read_unique_identifier", 0, {}, 2s).answer.silent);
    // Again silent at 2 s and back at 5 s, like the master reset.
    EXPECT_FALSE(link.send("read_unique_identifier", 0, {}, 3s).answer.silent);
    // After the restart the reset member reads 0 and the mode is back at the factory's 0.
    EXPECT_EQ(link.send("read_member_of_variable_array_1", 4868).values.at("manu_reset_device"), Variant(0));
    EXPECT_EQ(link.device.value("manu_mode"), Variant(0));
    EXPECT_EQ(link.device.identity().pollingAddress, 2) << "the address stays, for the host to find the device";
}

TEST(Simulator, TheConfigurationChangedBitFollowsWritesUntilCommand38) {
    SimLink link;
    const auto changed = [](const SimLink::Reply& reply) {
        return (reply.answer.deviceStatus & kConfigurationChanged) != 0;
    };
    // The order matters: the bit stays set after write_message until command 38 clears it.
    // Entering a fixed current is not counted as a write.
    EXPECT_FALSE(changed(link.send("read_unique_identifier")));
    EXPECT_FALSE(changed(link.send("enter_exit_fixed_pv_current_mode", 0, {{"meas_analog_value", 0.0}})));
    EXPECT_TRUE(changed(link.send("write_message", 0, {{"message", "NEW"}})));
    EXPECT_TRUE(changed(link.send("read_message")));
    EXPECT_FALSE(changed(link.send("reset_configuration_change_flag")));
    EXPECT_FALSE(changed(link.send("read_message")));
    // A member write, the access code included, is a write too; a refused one is not.
    EXPECT_FALSE(changed(link.send("write_member_of_variable_array_1", 401)));
    link.writeAccessCode(22);
    EXPECT_TRUE(changed(link.send("read_message")));
}

TEST(Simulator, TheOperatingModeSetsTheUnitAndScaleOfTheMeasuredValue) {
    SimLink link;
    link.writeAccessCode(22);
    struct Case {
        const char* write;
        std::int32_t transaction;
        hart::Values given;
        std::int32_t unit;
        double low, high; // of the measured value at 95 % saturation and 25 °C
        double upperRange;
    };
    // The first case writes nothing and reads the factory mode. Unit 213 scales by a thousand, so
    // 7.6–8.1 becomes 7600–8100 and the range 20 becomes 20000; 206 scales back.
    const Case cases[] = {
        {nullptr, 0, {}, 240, 7.6, 8.1, 20.0},                                      // mg/l
        {"write_member_of_variable_array_1", 258, {{"manu_mode", 1}}, 242, 94.5, 95.5, 200.0},
        {"write_member_of_variable_array_1", 258, {{"manu_mode", 2}}, 241, 193.0, 197.0, 400.0},
        {"write_member_of_variable_array_1", 4865, {}, 240, 7.6, 8.1, 20.0},     // mode 0 by its constant
        {"write_pv_units", 0, {{"meas_value_units", 213}}, 213, 7600.0, 8100.0, 20000.0},
        {"write_pv_units", 0, {{"meas_value_units", 206}}, 206, 7.6, 8.1, 20.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.unit));
        if (c.write) {
            ASSERT_EQ(link.send(c.write, c.transaction, c.given).answer.responseCode, 0);
        }
        const auto pv = link.send("read_pv");
        EXPECT_EQ(pv.values.at("meas_value_units"), Variant(c.unit));
        EXPECT_GT(number(pv, "manu_meas_value_main"), c.low);
        EXPECT_LT(number(pv, "manu_meas_value_main"), c.high);
        const auto output = link.send("read_pv_output_info");
        EXPECT_EQ(output.values.at("meas_value_units"), Variant(c.unit));
        // The upper range value and the sensor limit change with the unit's scale.
        EXPECT_EQ(number(output, "meas_upper_range_value"), c.upperRange) << "carried along with the scale";
        EXPECT_EQ(number(link.send("read_pv_sensor_info"), "meas_upper_sensor_limit"), c.upperRange);
        // The members measured in the mode's scale carry its unit.
        EXPECT_EQ(link.send("read_member_of_variable_array_2", 549).values.at("unit_manu_mode"), Variant(c.unit));
    }
    // %SAT is no unit of concentration.
    EXPECT_EQ(link.send("write_pv_units", 0, {{"meas_value_units", 242}}).answer.responseCode, 2);
}

TEST(Simulator, RangeValuesStayWithinTheSensorLimits) {
    SimLink link;
    struct Case {
        std::int32_t unit;
        double upper, lower;
        std::uint8_t responseCode;
    };
    // Upper 15 and lower 1 in unit 240 are taken. Then come: the wrong unit; lower above upper;
    // lower below 0; upper above the limit of 20; upper below 0; both above; and a span of only
    // 0.5, which is a warning and is still taken.
    const Case cases[] = {
        {240, 15.0, 1.0, 0},  {242, 15.0, 1.0, 2},  {240, 15.0, 25.0, 9},  {240, 15.0, -1.0, 10},
        {240, 21.0, 1.0, 11}, {240, -1.0, 1.0, 12}, {240, 30.0, 25.0, 13}, {240, 1.5, 1.0, 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.responseCode));
        const auto before = link.device.value("meas_upper_range_value");
        const auto reply = link.send("write_pv_range_values", 0,
                                     {{"meas_value_units", c.unit}, {"meas_upper_range_value", c.upper},
                                      {"meas_lower_range_value", c.lower}});
        EXPECT_EQ(reply.answer.responseCode, c.responseCode);
        // Only a taken write changes the stored upper range and carries data in its reply.
        const bool taken = c.responseCode == 0 || c.responseCode == 14; // 14 is a warning
        EXPECT_EQ(link.device.value("meas_upper_range_value"), taken ? Variant(c.upper) : before);
        EXPECT_EQ(reply.answer.data.empty(), !taken);
    }
}

TEST(Simulator, MeasuredValuesAreLiveAndReproducible) {
    auto seeded = [](std::uint64_t seed) {
        auto options = simOptions();
        options.seed = seed;
        return options;
    };
    // Two devices with seed 7 give equal bytes at each sample; seed 8 gives different ones.
    SimLink first(seeded(7)), same(seeded(7)), other(seeded(8));
    std::vector<double> readings;
    for (int sample = 0; sample < 5; ++sample) {
        const auto a = first.send("read_dynamic_variables_and_pv_current", 0, {}, 1s);
        const auto b = same.send("read_dynamic_variables_and_pv_current", 0, {}, 1s);
        const auto c = other.send("read_dynamic_variables_and_pv_current", 0, {}, 1s);
        EXPECT_EQ(a.answer.data, b.answer.data);
        EXPECT_NE(a.answer.data, c.answer.data);
        readings.push_back(number(a, "manu_meas_value_main"));
        EXPECT_NEAR(number(a, "manu_meas_value_sv"), 25.0, 0.05);
        EXPECT_EQ(a.values.at("meas_value_units_sv"), Variant(32));
        // The loop current follows the measured value over the range 0 to 20 mg/l, 4 to 20 mA.
        EXPECT_NEAR(number(a, "meas_analog_value"), 4.0 + 16.0 * number(a, "manu_meas_value_main") / 20.0, 1e-4);
    }
    std::sort(readings.begin(), readings.end());
    // Five readings are not all equal, yet their spread stays under 0.1.
    EXPECT_LT(readings.front(), readings.back()) << "a little noise";
    EXPECT_LT(readings.back() - readings.front(), 0.1);
}

TEST(Simulator, AProcessBeyondTheLimitsShowsInTheStatus) {
    SimLink link;
    auto state = link.device.state();
    // Saturation and temperature go straight into the process state, past any command.
    state.process.saturation = 600.0; // about 24 mg/l at 70 °C
    state.process.temperature = 70.0;
    link.device.restore(state);
    const auto pv = link.send("read_pv_current_and_percent_range");
    EXPECT_EQ(number(pv, "meas_analog_value"), 20.5);
    // With the process beyond the limits, the current saturates at 20.5 mA. The low five status
    // bits show PV and non-PV out of limits, current saturated and more status available.
    EXPECT_EQ(pv.answer.deviceStatus & 0x1F, sim::status::kPvOutOfLimits | sim::status::kNonPvOutOfLimits |
                                                  sim::status::kCurrentSaturated | sim::status::kMoreStatus);
    const auto more = link.send("read_additional_transmitter_status");
    EXPECT_EQ(more.values.at("xmtr_specific_status_0"), Variant(0x20 | 0x80));
    EXPECT_EQ(more.values.at("xmtr_specific_status_1"), Variant(0x02));
    EXPECT_EQ(more.values.at("xmtr_specific_status_2"), Variant(0));

    // Simulating the output shows as a fixed current, whatever the process does.
    link.writeAccessCode(22);
    // Output select type 1 simulates the output at 12 mA. The fixed bit is set although the
    // process is still out of limits, and status byte 2 changes to 0x10.
    ASSERT_EQ(link.send("write_member_of_variable_array_1", 290, {{"manu_output_select_type", 1}}).answer.responseCode, 0);
    const auto simulated = link.send("read_pv_current_and_percent_range");
    EXPECT_EQ(number(simulated, "meas_analog_value"), 12.0);
    EXPECT_EQ(simulated.answer.deviceStatus & kCurrentFixed, kCurrentFixed);
    EXPECT_EQ(link.send("read_additional_transmitter_status").values.at("xmtr_specific_status_2"), Variant(0x10));
}

} // namespace
