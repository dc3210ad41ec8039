/*
 * Tests a device session against a fake device: reading the whole device, writing single
 * variables, saving, reloading and comparing configurations, downloading them back, and sampling
 * for a monitor. The fixture declares every item on a workbench, gives the fake device a plausible
 * value for each device variable, and attaches a scripted builtins service to the device so that
 * methods run against it. Each test builds a DeviceSession over the bench and the device and calls
 * connect(0) before any other call. It then checks what the fake recorded as command and
 * transaction pairs in its sent list. Hooks carry method runs, progress, stop requests and work
 * records from the session back to the test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <set>

#include "common/access_codes.h"
#include "common/item_kind.h"
#include "fake_device.h"
#include "hart/field_codec.h"
#include "temporary_files.h"
#include "tools/ddhost/interrupt.h"
#include "tools/ddhost/output_file.h"
#include "workbench/builtins/scripted_builtins.h"
#include "workbench/device_work/config_diff.h"
#include "workbench/device_work/configuration.h"
#include "workbench/device_work/download.h"
#include "workbench/device_work/monitor.h"
#include "workbench/device_work/session.h"
#include "workbench/device_work/work_record.h"
#include "workbench/device_work/writing.h"
#include "workbench/menu_objects.h"

namespace {

using testing_support::FakeDevice;

// A value within the variable's type, limits and entries.
host::Variant plausibleValue(const wb::VariableObject& variable) {
    // The reference cast throws std::bad_cast when the type object is of another class, so a
    // variable without a variable type fails the fixture instead of getting a value.
    const auto& type = dynamic_cast<const wb::VariableTypeObject&>(*variable.type);
    // Takes the midpoint of the limits stored under key 0 when both exist, otherwise the fallback.
    // For example, a minimum of 1 and a maximum of 4 give 2.5.
    auto bounded = [&](double fallback) {
        const auto min = type.minValues.find(0), max = type.maxValues.find(0);
        if (min != type.minValues.end() && max != type.maxValues.end())
            return (min->second.toNumber() + max->second.toNumber()) / 2;
        return fallback;
    };
    // A type without a code becomes -1 and falls to the default case.
    switch (type.code.value_or(-1)) {
    case hart::kFloat: return bounded(1.5);
    // Uses the key of the first enumeration entry, or 0 when the type lists none.
    case hart::kEnumerated: return type.enums.entries.empty() ? 0 : type.enums.entries.front().first;
    // Gives 0, so no bit is set.
    case hart::kBitEnumerated: return 0;
    case hart::kAscii:
    case hart::kPackedAscii: return "ABC";
    case hart::kDate: return "01/02/2024";
    // Integer types take the truncated midpoint. For example, limits 0 and 5 give 2.5, which
    // becomes 2; without limits the value is 1.
    default: return static_cast<std::int32_t>(bounded(1));
    }
}

// A store with a fake device and a method service, as ddhost sets them up.
struct DeviceFixture : testing::Test {
    wb::Workbench bench;
    std::unique_ptr<FakeDevice> device;
    std::shared_ptr<wb::ScriptedBuiltins> service;

    // Items are declared before the fake device is made, because the device is built over the
    // bench and each of its variables is looked up there.
    DeviceFixture() {
        bench.declareAll();
        device = std::make_unique<FakeDevice>(bench);
        // Every device variable gets a value, so any read the session makes has something to
        // answer with.
        for (const auto& name : device->catalog().deviceVariables())
            device->values[name] = plausibleValue(*bench.find<wb::VariableObject>(name, dd::kVariable));
        // One relay, working as a controller in pulse-length mode; the current input present.
        device->values["manu_relay_number"] = 1;
        // These fixed values replace the plausible ones set above; the later tests of which
        // transactions are sent and which variables do not apply depend on them.
        device->values["manu_relay_function"] = 3;
        device->values["manu_relay_PID_mode"] = 0;
        device->values["current_input_enabled"] = 1;
        // This is also the value the cached copy of the mode is later expected to hold.
        device->values["manu_mode"] = 1;
        // An empty script: methods run only through the attached device.
        service = std::make_shared<wb::ScriptedBuiltins>(bench, wb::Script{});
        // The no-op deleter leaves ownership of the device with the fixture's unique_ptr.
        service->attachDevice(std::shared_ptr<wb::Device>(device.get(), [](wb::Device*) {}));
        bench.setBuiltins(service);
    }

    // Session hooks whose only member is method execution; tests add progress, stop or record
    // hooks to a copy.
    wb::SessionHooks hooks() {
        wb::SessionHooks hooks;
        // Each run starts a fresh run on the service, then executes the method body through the
        // bench's server.
        hooks.runMethod = [this](const std::string& method) {
            service->beginRun();
            bench.server().ExecuteMethodBody(bench.kernel(), bench.model(), method,
                                             bench.find<wb::MethodObject>(method, dd::kMethod), false);
            // Reports failure only when the method asked to abort.
            return !service->abortWasRequested();
        };
        return hooks;
    }

    // Returns what the bench's variable holds, that is, what the session stored after reading.
    host::Variant held(const std::string& name) {
        return bench.find<wb::VariableObject>(name, dd::kVariable)->currentValue;
    }
    // Writing the unlock access code into the fake keeps writes from being refused as locked.
    void unlock() { device->values["manu_alarm_enable_code"] = dd::accessCodes().unlock; }
};

// Checks that no request is redundant, that every value read matches the device, and that
// freshness follows applicability exactly.
TEST_F(DeviceFixture, ReadingTheWholeDeviceBringsEachApplicableVariableOnce) {
    wb::DeviceSession session(bench, *device);
    session.connect(0);
    const auto report = session.readAll();

    std::set<std::string> brought;
    // Each request must bring at least one device variable that no earlier request brought.
    for (const auto& [command, transaction] : device->sent) {
        const auto* entry = device->catalog().find(command, transaction);
        bool fresh = false;
        // Because of the && short-circuit, only device variables are inserted, and insert().second
        // is true only the first time a name appears.
        for (const auto& name : entry->carried) fresh |= device->catalog().isDeviceVariable(name) && brought.insert(name).second;
        EXPECT_TRUE(fresh) << "command " << command << " transaction " << transaction << " brought nothing new";
    }
    // Every variable the report names as read must hold exactly the device's value.
    for (const auto& name : report.read) {
        SCOPED_TRACE(name);
        EXPECT_EQ(held(name), device->values[name]);
    }
    EXPECT_TRUE(report.unavailable.empty());
    for (const auto& name : device->catalog().deviceVariables()) {
        SCOPED_TRACE(name);
        // A variable applies when the report does not list it as not applicable; exactly those
        // must be fresh.
        const bool applies = std::find(report.notApplicable.begin(), report.notApplicable.end(), name) ==
                             report.notApplicable.end();
        EXPECT_EQ(session.isFresh(name), applies);
    }
}

TEST_F(DeviceFixture, WhatAVariableMeansIsReadBeforeIt) {
    wb::DeviceSession session(bench, *device);
    session.connect(0);
    const auto report = session.readAll();

    // Member 64 is the controller's set point under this relay function; the
    // other readings of member 64 are not sent.
    EXPECT_TRUE(device->wasSent(144, 832));
    // None of the other readings of member 64 may go out.
    for (std::int32_t other : {576, 1856, 2368, 4160}) EXPECT_FALSE(device->wasSent(144, other)) << other;
    EXPECT_LT(device->position(144, 425), device->position(144, 305)); // relay number, then its function
    EXPECT_LT(device->position(144, 305), device->position(144, 832));
    EXPECT_LT(device->position(144, 2117), device->position(144, 2118)); // controller mode, then pulse period
    EXPECT_FALSE(device->wasSent(144, 2119));                            // pulse frequency: the other mode
    // The pulse frequency is listed as not applicable rather than left out silently.
    EXPECT_NE(std::find(report.notApplicable.begin(), report.notApplicable.end(), "manu_relay_PID_pulse_freq"),
              report.notApplicable.end());
}

TEST_F(DeviceFixture, OneReplyServesTransactionsThatAskTheSame) {
    wb::DeviceSession session(bench, *device);
    session.connect(0);
    session.readAll();
    EXPECT_EQ(held("manu_mode_cached"), host::Variant(1)); // from the reply to member 2
    // The transaction that would ask for the cached mode again is never sent, because an earlier
    // reply already carried it.
    EXPECT_FALSE(device->wasSent(144, 4864));
}

// The count a progress bar shows: one read from its first variable to its
// last, the re-reads after the post-read actions counted on, never 0/0.
TEST_F(DeviceFixture, ProgressCountsTheWholeReadToItsEnd) {
    std::vector<wb::SessionProgress> shown;
    auto watching = hooks();
    // Collects every progress report in order.
    watching.progress = [&](const wb::SessionProgress& progress) { shown.push_back(progress); };
    wb::DeviceSession session(bench, *device, watching);
    session.connect(0);
    const auto report = session.readAll();
    ASSERT_FALSE(shown.empty());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(i);
        // The total is never zero, so the bar never shows 0/0.
        EXPECT_GT(shown[i].total, 0u);
        EXPECT_LE(shown[i].done, shown[i].total);
        if (i > 0) {
            // Done never goes backwards between reports.
            EXPECT_GE(shown[i].done, shown[i - 1].done);
        }
    }
    EXPECT_EQ(shown.back().done, shown.back().total);
    // The final total covers at least everything read or found not applicable; re-reads may add to
    // it.
    EXPECT_GE(shown.back().total, report.read.size() + report.notApplicable.size());
}

TEST_F(DeviceFixture, ADeviceThatStopsAnsweringEndsTheRead) {
    // The fake answers only the first five requests.
    device->answers = 5;
    wb::DeviceSession session(bench, *device);
    session.connect(0);
    try {
        session.readAll();
        FAIL() << "no stop";
    } catch (const wb::SessionStopped& e) {
        // Named by what the technician knows: the labels and the command.
        const std::string what = e.what();
        // The last request sent is the one that got no answer, so its command must appear in the
        // message.
        const auto command = device->sent.back().first;
        EXPECT_EQ(what.rfind("the device did not answer reading ", 0), 0u) << what;
        EXPECT_TRUE(what.ends_with(" (command " + std::to_string(command) + ")")) << what;
        // Transaction numbers are internal and must not appear in what the technician sees.
        EXPECT_EQ(what.find("transaction"), std::string::npos) << what;
    }
}

TEST_F(DeviceFixture, CtrlCStopsTheReadAtItsNextExchange) {
    // Catches SIGINT for the length of the test so that raising it does not end the process.
    ddhost::InterruptCatcher catcher;
    bool stopped = false;
    auto stopping = hooks();
    // The flag latches: once an interrupt has been taken it stays true, whatever takeInterrupt
    // returns on later calls.
    stopping.stopRequested = [&] { return stopped = stopped || ddhost::takeInterrupt(); };
    stopping.progress = [&](const wb::SessionProgress&) {
        // Raises the interrupt after the progress report for the fifth request.
        if (device->sent.size() == 5) std::raise(SIGINT);
    };
    wb::DeviceSession session(bench, *device, stopping);
    session.connect(0);
    try {
        session.readAll();
        FAIL() << "not stopped";
    } catch (const wb::SessionStopped& e) {
        EXPECT_EQ(std::string(e.what()).rfind("stopped at the user's request before reading ", 0), 0u) << e.what();
        // The exception marks itself as an interruption, not a silent device.
        EXPECT_TRUE(e.interrupted());
    }
    // No sixth request goes out, so the stop is checked before the next exchange.
    EXPECT_EQ(device->sent.size(), 5u);
}

TEST_F(DeviceFixture, ARefusedReadLeavesItsVariablesWithoutValueAndGoesOn) {
    // Only transaction 272 is refused, with response code 5; every other request is answered
    // normally.
    device->responseCode = [](const wb::CatalogEntry& entry) { return entry.transaction == 272 ? 5 : 0; };
    wb::DeviceSession session(bench, *device);
    session.connect(0);
    const auto report = session.readAll();
    // The refused variable is listed once, with the command, the code and its text.
    ASSERT_EQ(report.unavailable.count("manu_salinity"), 1u);
    EXPECT_EQ(report.unavailable.at("manu_salinity"),
              "command 144 answered response code 5 \"Too few data bytes received\"");
    EXPECT_TRUE(held("manu_salinity").isEmpty());
    // A variable read after the refusal is still fresh, so the read went on.
    EXPECT_TRUE(session.isFresh("manu_temperature_offset"));
}

// One case of a write the host must refuse: variable, value, whether the device is unlocked first,
// and the exact error text.
struct RefusedWrite {
    const char* variable;
    host::Variant value;
    bool unlocked;
    const char* error;
};

// No case may send command 145, the command the write tests see carrying writes.
TEST(DeviceWrites, WhatTheHostMustRefuseIsNeverSent) {
    const RefusedWrite cases[] = {
        {"manu_salinity", 2.0, false,
         "manu_salinity cannot be written: the device is locked (unlock it with: ddhost run meth_access_device "
         "--device sim, or the --device written to)"},
        {"manu_SW_version", 3, true, "manu_SW_version cannot be written: it is read-only"},
        {"manu_relay_PID_pulse_freq", 100, true,
         "manu_relay_PID_pulse_freq cannot be written: it does not apply under the device's current values"},
        {"manu_salinity", 4.5, true, "manu_salinity cannot be written: 4.5 is above its maximum 4"},
        {"manu_damping_measure_value", 0, true, "manu_damping_measure_value cannot be written: 0 is below its minimum 1"},
        {"manu_mode", 7, true, "manu_mode cannot be written: 7 is not one of its values (0, 1, 2)"},
        {"manu_salinity", "wet", true, "manu_salinity cannot be written: it takes a number within single precision, not \"wet\""},
        {"manu_mode_cached", 1, true, "manu_mode_cached cannot be written: no command of the device writes it"},
        {"no_such_variable", 1, true, "unknown variable 'no_such_variable'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable + std::string(" ") + c.error);
        // A new fixture for each case. TestBody is pure virtual in testing::Test, so the subclass
        // defines it empty to make the fixture constructible.
        struct Rig : DeviceFixture {
            void TestBody() override {}
        } rig;
        // Only the locked case leaves the access code as the fixture set it.
        if (c.unlocked) rig.unlock();
        wb::DeviceSession session(rig.bench, *rig.device, rig.hooks());
        session.connect(0);
        try {
            // Every case must end in a UsageError before anything is written.
            wb::writeVariable(session, c.variable, c.value, wb::WriteKind::Edit);
            ADD_FAILURE() << "written";
        } catch (const wb::UsageError& e) {
            EXPECT_EQ(std::string(e.what()), c.error);
        }
        for (const auto& [command, transaction] : rig.device->sent) EXPECT_NE(command, 145);
    }
}

TEST_F(DeviceFixture, AWriteSendsItsTransactionAndReadsBackWhatItLeavesStale) {
    unlock();
    device->values["manu_temperature_offset"] = 1.0;
    wb::DeviceSession session(bench, *device, hooks());
    session.connect(0);
    // Edits the temperature offset from 1.0 to 2.5.
    const auto result = wb::writeVariable(session, "manu_temperature_offset", 2.5, wb::WriteKind::Edit);

    EXPECT_TRUE(result.written);
    // The result carries the value before the write and the value held after it.
    EXPECT_EQ(result.before, host::Variant(1.0));
    EXPECT_EQ(result.holds, host::Variant(2.5));
    EXPECT_EQ(device->values["manu_temperature_offset"], host::Variant(2.5));
    // If the write never went out, the check stops here. The comparison below takes one past the
    // index of the last read of transaction 280 through reverse_iterator::base(). For example, a
    // write at index 3 and a last read at index 7 give 8, which is greater than 3.
    ASSERT_TRUE(device->wasSent(145, 281));
    // The process temperature entry depends on the offset: read again after the write.
    EXPECT_GT(std::find(device->sent.rbegin(), device->sent.rend(), std::pair{144, 280}).base() - device->sent.begin(),
              device->position(145, 281));
    // Exactly one stale variable is read back: the one that depends on the offset.
    ASSERT_EQ(result.readBack.size(), 1u);
    EXPECT_EQ(result.readBack[0].variable, "manu_temperature_process_entry");
}

TEST_F(DeviceFixture, ADeviceThatRefusesAWriteIsNamedWithItsResponseCode) {
    unlock();
    device->values["manu_salinity"] = 1.0;
    // Every request with command 145 is refused with code 7; reads still succeed.
    device->responseCode = [](const wb::CatalogEntry& entry) { return entry.command == 145 ? 7 : 0; };
    wb::DeviceSession session(bench, *device, hooks());
    session.connect(0);
    const auto result = wb::writeVariable(session, "manu_salinity", 2.0, wb::WriteKind::Edit);
    // A refusal is reported in the result, not thrown, and the old value stays both in the result
    // and on the bench.
    EXPECT_FALSE(result.written);
    EXPECT_EQ(result.message, "the device refused: response code 7 \"In write protect mode\"");
    EXPECT_EQ(result.holds, host::Variant(1.0));
    EXPECT_EQ(held("manu_salinity"), host::Variant(1.0));
}

// Each write is recorded before its request goes out and completed after
// the reply: taken, refused, or left without a reply.
TEST_F(DeviceFixture, AWriteIsRecordedAsAttemptedBeforeItGoesOutAndThenItsOutcome) {
    unlock();
    device->values["manu_temperature_offset"] = 1.0;
    device->values["manu_salinity"] = 1.0;
    struct Seen {
        wb::WorkRecord record;
        std::size_t sentBefore; // requests the device had heard when the record was made
    };
    std::vector<Seen> seen;
    auto recording = hooks();
    bool silenceTheNextWrite = false;
    // Stores each record with the number of requests sent so far and returns that count as its id,
    // so ids start at 1.
    recording.record = [&](const wb::WorkRecord& record) {
        seen.push_back({record, device->sent.size()});
        // While silencing, each non-outcome record sets the reply limit to the requests already
        // sent, so the write that follows gets no reply.
        if (silenceTheNextWrite && record.kind != wb::WorkKind::Outcome) device->answers = device->sent.size();
        return static_cast<std::int64_t>(seen.size());
    };
    wb::DeviceSession session(bench, *device, recording);
    session.connect(0);

    wb::writeVariable(session, "manu_temperature_offset", 2.5, wb::WriteKind::Edit);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].record.kind, wb::WorkKind::Write);
    EXPECT_EQ(seen[0].record.content["old"], 1.0);
    EXPECT_EQ(seen[0].record.content["new"], 2.5);
    EXPECT_EQ(seen[0].record.content["unit"], "°C");
    // The write request's index equals the count seen at recording time, so the record was made
    // just before the request.
    EXPECT_EQ(device->position(145, 281), static_cast<std::ptrdiff_t>(seen[0].sentBefore)); // the next request
    EXPECT_EQ(seen[1].record.kind, wb::WorkKind::Outcome);
    // The outcome refers to id 1, the id the hook returned for the write record.
    EXPECT_EQ(seen[1].record.refersTo, 1);
    EXPECT_EQ(seen[1].record.content["outcome"], "written");
    EXPECT_EQ(seen[1].record.content["read_back"], 2.5);
    EXPECT_EQ(seen[1].record.content["stale_read_back"][0]["variable"], "manu_temperature_process_entry");
    // The outcome record comes only after the read back, with no request left after it.
    EXPECT_EQ(seen[1].sentBefore, device->sent.size()); // after the read back

    device->responseCode = [](const wb::CatalogEntry& entry) { return entry.command == 145 ? 7 : 0; };
    // A download-kind write is recorded under the Download kind.
    wb::writeVariable(session, "manu_salinity", 2.0, wb::WriteKind::Download);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[2].record.kind, wb::WorkKind::Download);
    EXPECT_EQ(seen[3].record.content["outcome"], "refused");
    EXPECT_EQ(seen[3].record.content["response_code"], 7);
    EXPECT_EQ(seen[3].record.content["response_text"], "response code 7 \"In write protect mode\"");
    // After a refusal, the read back shows the unchanged value.
    EXPECT_EQ(seen[3].record.content["read_back"], 1.0);

    // Clears the refusal so that the next write fails only by getting no reply.
    device->responseCode = nullptr;
    silenceTheNextWrite = true;
    // A write without a reply throws SessionStopped, but only after both records are made.
    EXPECT_THROW(wb::writeVariable(session, "manu_temperature_offset", 3.0, wb::WriteKind::Edit), wb::SessionStopped);
    ASSERT_EQ(seen.size(), 6u);
    // The outcome refers to id 5, the fifth record, which is this write's attempt.
    EXPECT_EQ(seen[5].record.refersTo, 5);
    EXPECT_EQ(seen[5].record.content["outcome"], "no reply");
}

// The access code goes into no record, as written or as read back.
TEST_F(DeviceFixture, AWriteOfTheAccessCodeIsRecordedWithoutTheCode) {
    std::vector<wb::WorkRecord> records;
    auto recording = hooks();
    recording.record = [&](const wb::WorkRecord& record) {
        records.push_back(record);
        return static_cast<std::int64_t>(records.size());
    };
    wb::DeviceSession session(bench, *device, recording);
    session.connect(0);
    // Writes the unlock code itself as an ordinary edit.
    wb::writeVariable(session, std::string(dd::kAccessCodeVariable), dd::accessCodes().unlock, wb::WriteKind::Edit);
    ASSERT_EQ(records.size(), 2u);
    // Both records are dumped into one text so that the search below covers the whole content.
    const auto text = records[0].content.dump() + records[1].content.dump();
    // The new value and the read back are masked with asterisks.
    EXPECT_EQ(records[0].content["new"], "***");
    EXPECT_EQ(records[1].content["read_back"], "***");
    EXPECT_EQ(text.find(std::to_string(dd::accessCodes().unlock)), std::string::npos) << text;
}

TEST_F(DeviceFixture, AConfigurationHoldsEveryValueReadAndComesBackAsWritten) {
    wb::DeviceSession session(bench, *device, hooks());
    session.connect(0);
    // Builds the configuration from the report of a full read, under the device name sim.
    const auto configuration = wb::configurationOf(session, session.readAll(), "sim");
    EXPECT_EQ(configuration.find("device_type")->toNumber(), 195);
    EXPECT_EQ(*configuration.find("manu_relay_PID_Kp"), device->values["manu_relay_PID_Kp"]);
    EXPECT_EQ(configuration.find(std::string(dd::kAccessCodeVariable)), nullptr); // never in a file
    // The figures count one transaction for each request the device heard.
    EXPECT_EQ(configuration.figures.transactions, device->sent.size());

    const auto path = testing_support::temporary("device.json");
    // Reloads the file into a separate bench, so the file alone has to carry everything.
    ddhost::writeWhole(path, wb::configurationText(configuration), "configuration");
    wb::Workbench other;
    other.declareAll();
    const auto read = wb::readConfiguration(other, path);
    EXPECT_EQ(read.identity, configuration.identity);
    EXPECT_EQ(read.values, configuration.values);
    EXPECT_EQ(read.notApplicable, configuration.notApplicable);
    // A configuration compared with its own reloaded copy shows no difference.
    EXPECT_TRUE(wb::compareConfigurations(configuration, read, "en").empty());
}

TEST(ConfigurationFiles, MalformedFilesAreNamed) {
    wb::Workbench bench;
    bench.declareAll();
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"not json", "not JSON"},
        {R"({"format": "dd-export/1"})", "not a configuration (format dd-configuration/1)"},
        {R"({"format": "dd-configuration/1", "description": {"library": "OTHER"}})",
         "a configuration of another device description"},
        {R"({"format": "dd-configuration/1", "description": {"library": "DDCKQM_H5AC30204"}, "identity": {},
             "values": {"no_such": 1}})",
         "values.no_such: unknown variable 'no_such'"},
        {R"({"format": "dd-configuration/1", "description": {"library": "DDCKQM_H5AC30204"}, "identity": {},
             "values": {"manu_mode": [1]}})",
         "values.manu_mode: a value must be a number, a text or null"},
        {R"({"format": "dd-configuration/1", "description": {"library": "DDCKQM_H5AC30204"}, "identity": {},
             "values": {"manu_alarm_enable_code": 0}})",
         "values.manu_alarm_enable_code: a configuration never holds the access code"},
    };
    const auto path = testing_support::temporary("malformed.json");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case overwrites the same file with its text.
        std::ofstream(path) << c.text;
        try {
            wb::readConfiguration(bench, path);
            ADD_FAILURE() << "accepted";
        } catch (const wb::UsageError& e) {
            // The message must begin with the path, a colon and the expected error; more text may
            // follow.
            EXPECT_EQ(std::string(e.what()).rfind(path + ": " + c.error, 0), 0u) << e.what();
        }
    }
}

TEST_F(DeviceFixture, ADiffNamesWhatDiffersWithLabelsAndUnitsInTheLanguage) {
    wb::Configuration left, right;
    // A measured value differs from one reading to the next and is left out.
    left.values = {{"manu_salinity", 1.0}, {"manu_mode", 0}, {"manu_altitude", 100}, {"manu_hold_time", 5},
                   {"manu_meas_value_main", 7.84}};
    // Altitude is equal on both sides; hold time is missing on the right.
    right.values = {{"manu_salinity", 2.5}, {"manu_mode", 1}, {"manu_altitude", 100}, {"manu_meas_value_main", 6.29}};
    // Hold time is marked not applicable on the right.
    right.notApplicable = {"manu_hold_time"};
    const auto differences = wb::compareConfigurations(left, right, "de");
    // Three differences: mode, salinity and hold time. Altitude is equal and the measured value is
    // skipped.
    ASSERT_EQ(differences.size(), 3u);
    EXPECT_EQ(differences[0].variable, "manu_mode");
    // An enumerated value is shown by its label, not its number.
    EXPECT_EQ(differences[0].left, "mg/l");
    EXPECT_EQ(differences[0].right, "%SAT");
    const auto salinity = std::find_if(differences.begin(), differences.end(),
                                       [](const wb::Difference& d) { return d.variable == "manu_salinity"; });
    ASSERT_NE(salinity, differences.end());
    EXPECT_EQ(salinity->label, "Salzgehalt");
    EXPECT_EQ(salinity->right, "2.5 %");
    // The not-applicable side is named in German, and that difference comes last.
    EXPECT_EQ(differences.back().right, "nicht zutreffend");
}

TEST_F(DeviceFixture, ADownloadWritesWhatDiffersInAnOrderTheDeviceAccepts) {
    device->values["manu_alarm_enable_code"] = 0; // locked: the pre-download method unlocks it
    device->values["manu_relay_PID_Kp"] = 10.0;
    device->values["manu_salinity"] = 1.0;
    wb::Configuration configuration;
    {
        wb::DeviceSession reader(bench, *device, hooks());
        reader.connect(0);
        configuration = wb::configurationOf(reader, reader.readAll(), "sim");
    }
    // The configuration switches the relay to a limit contact with its switch-on point.
    auto set = [&](const std::string& name, host::Variant value) {
        for (auto& [n, v] : configuration.values)
            if (n == name) return void(v = value);
        configuration.values.emplace_back(name, value);
    };
    set("manu_relay_function", 1);
    set("manu_relay_pv_switch_on", 5.0);
    // Dropping Kp from the configuration means the download must leave Kp alone.
    std::erase_if(configuration.values, [](const auto& v) { return v.first == "manu_relay_PID_Kp"; });

    // Clears the record so that only the download's requests are counted.
    device->sent.clear();
    wb::DeviceSession session(bench, *device, hooks());
    session.connect(0);
    // A dry run plans the steps without writing anything.
    const auto dry = wb::download(session, configuration, true);
    std::vector<std::string> planned;
    for (const auto& step : dry.steps) planned.push_back(step.variable);
    // Only the values that differ are planned, the relay function before the switch-on point.
    EXPECT_EQ(planned, (std::vector<std::string>{"manu_relay_function", "manu_relay_pv_switch_on"}));
    for (const auto& [command, transaction] : device->sent) EXPECT_NE(command, 145);

    const auto report = wb::download(session, configuration, false);
    EXPECT_TRUE(report.stopped.empty()) << report.stopped;
    for (const auto& step : report.steps) EXPECT_EQ(step.refused, "") << step.variable;
    // Transaction 305 (function) goes out before 576 (switch-on point), the order the device
    // accepts.
    EXPECT_LT(device->position(145, 305), device->position(145, 576));
    EXPECT_EQ(device->values["manu_relay_function"], host::Variant(1));
    EXPECT_EQ(device->values["manu_relay_pv_switch_on"], host::Variant(5.0));
    // Besides the two values: the pre-download method's unlock and the post-download method's code back.
    std::vector<std::int32_t> writes;
    for (const auto& [command, transaction] : device->sent)
        if (command == 145) writes.push_back(transaction);
    // The access code write opens and closes the sequence: the unlock first, the original code
    // last.
    EXPECT_EQ(writes, (std::vector<std::int32_t>{4864, 305, 576, 4864}));
    // The device ends locked again with its original code.
    EXPECT_EQ(device->values["manu_alarm_enable_code"], host::Variant(0));
}

TEST_F(DeviceFixture, ADownloadRefusesAConfigurationOfAnotherKindOfDevice) {
    wb::DeviceSession session(bench, *device, hooks());
    session.connect(0);
    wb::Configuration configuration;
    // Identity data whose device type differs from the fake's 195.
    configuration.identity = {{"manufacturer_id", 90}, {"device_type", 12}};
    try {
        wb::download(session, configuration, true);
        FAIL() << "accepted";
    } catch (const wb::UsageError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "the configuration is of another kind of device: its device_type is 12, the device's 195");
    }
    // Only connect's request was sent; the download is refused before any exchange.
    EXPECT_EQ(device->sent.size(), 1u);
}

TEST_F(DeviceFixture, AMonitorSampleReadsTheDynamicVariablesAnew) {
    wb::DeviceSession session(bench, *device, hooks());
    session.connect(0);
    wb::Monitor monitor(session);
    // The monitor's list must include the main measured value, the analog value and the first
    // status byte.
    const auto& variables = monitor.variables();
    for (const char* name : {"manu_meas_value_main", "meas_analog_value", "xmtr_specific_status_0"})
        EXPECT_NE(std::find(variables.begin(), variables.end(), name), variables.end()) << name;
    monitor.sample();
    // Counts connect's request plus the first sample's requests.
    const auto first = device->sent.size();
    device->values["manu_meas_value_main"] = 7.25;
    const auto sample = monitor.sample();
    // The second sample repeats the first one's exchanges. For example, connect's 1 and a sample's
    // 6 give first = 7, and the second sample adds 6 = 7 - 1.
    EXPECT_EQ(device->sent.size() - first, first - 1); // the same exchanges again, command 0 aside
    const auto value = std::find_if(sample.values.begin(), sample.values.end(),
                                    [](const auto& v) { return v.first == "manu_meas_value_main"; });
    ASSERT_NE(value, sample.values.end());
    EXPECT_EQ(value->second, host::Variant(7.25));
}

} // namespace
