/*
 * Runs the device description's access-code, download and reset methods against a declared
 * workbench and compares their transcripts of builtin calls with expected lists. Each run builds a
 * ScriptedBuiltins from a JSON script that supplies user answers and device replies, and it can
 * attach a RecordingDevice that keeps every send and answers from a queue. The fixture sets the
 * access codes to the tests' own values for its lifetime. The host calls recorded on the bench are
 * checked where the real code must appear. Expected transcripts are assembled from shared
 * constants with concat.
 */
#include <algorithm>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/access_codes.h"
#include "common/item_kind.h"
#include "hart/frame.h"
#include "support.h"
#include "workbench/builtins/scripted_builtins.h"
#include "workbench/menu_objects.h"
#include "workbench/variable_objects.h"

namespace {

using Lines = std::vector<std::string>;

// Codes of the tests' own, so that no code in force ever shows in a failure.
constexpr int kUnlock = 37;
constexpr int kLock = 1234;

// One method run against a declared store, answered by a script, with the
// access codes set to the tests' own.
class AccessResetRun : public ::testing::Test {
protected:
    // Each call builds a new service, so a script's answers and replies serve that run only; the
    // bench persists, so values set or saved by earlier runs carry over. The default "{}" script
    // supplies no answers at all.
    Lines run(const std::string& method, const std::string& script = "{}",
              std::shared_ptr<wb::Device> device = nullptr) {
        auto service = std::make_shared<wb::ScriptedBuiltins>(t_.bench, wb::parseScript(script));
        if (device) service->attachDevice(std::move(device));
        return testing_support::runMethod(t_.bench, service, method);
    }
    // Values are stored as 32-bit integers, the type the methods read back.
    void set(const std::string& variable, int value) { t_.bench.setValue(variable, std::int32_t{value}); }
    // The transcript hides codes; the host calls show what the server passed.
    bool called(const std::string& call) {
        // Looks through every host call the bench has recorded so far, not only those of the last
        // run.
        const Lines calls = t_.calls();
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
    host::Variant value(const std::string& variable) {
        return t_.bench.find<wb::VariableObject>(variable, dd::kVariable)->currentValue;
    }

private:
    // Declared before t_, so the codes are in force before the bench is built and are restored
    // only after it is destroyed; "37" and "1234" match kUnlock and kLock.
    testing_support::ScopedAccessCodes codes_{"37", "1234"};
    testing_support::DeclaredBench t_;
};

using testing_support::filtered;

// Joins the parts in order, e.g. concat({{"a"}, {"b", "c"}}) gives {"a", "b", "c"}.
Lines concat(std::initializer_list<Lines> parts) {
    Lines all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The mask calls that open meth_access_device and the abort method meth_abort_reset, in the order
// the methods make them.
const Lines kSixMasks = {
    R"(["Builtins.SetResponseCodeMask",0])",       R"(["Builtins.SetDeviceStatusMask",255,0])",
    R"(["Builtins.SetCommErrorMask",127,0])",      R"(["Builtins.SetCommErrorMask2",127,0])",
    R"(["Builtins.SetDeviceStatusMask2",255,0])",  R"(["Builtins.SetResponseCodeMask2",0])",
};
// The abort check answered false; it follows each prompt, send or delay in the transcripts below.
const std::string kOk = R"(["Builtins.AbortRequested",false])";
// The open start of the code prompt; each test appends the entered value and the closing field,
// e.g. kEntry + "38,0]".
const std::string kEntry = R"(["Builtins.GetLocalVariableValue","Please enter device access code!|de|Bitte Zugangscode eingeben!",[],)";
const std::string kWrong = R"(["Builtins.Acknowledge","Wrong access code!|de|Falscher Zugangscode!",[],0])";
const std::string kHiddenEntry = kEntry + R"("***",0])";
// The write that sends the unlock code, with the code masked as "***" in the transcript.
const Lines kUnlockWrite = {
    R"(["Builtins.AssignInteger","manu_alarm_enable_code","***",0])",
    R"(["Builtins.AssignCode","variable_array_main_index",137,0])",
    R"(["Builtins.AssignCode","unit_none",251,0])",
    R"(["Builtins.SendTransactionWithStatus",145,1,[0,0,0],0])",
};

// A device that keeps what it was sent and gives the replies it was handed,
// then plain answers with response code 0.
class RecordingDevice final : public wb::Device {
public:
    struct Sent {
        std::int32_t command, transaction;
        hart::Values assigned;
        bool operator==(const Sent&) const = default;
    };

    // Builds a reply with the given answered flag, communication errors and device status, leaving
    // every other field at its default.
    static wb::DeviceReply reply(bool answered, std::uint8_t commErrors = 0, std::int32_t deviceStatus = 0) {
        wb::DeviceReply r;
        r.answered = answered;
        r.commErrors = commErrors;
        r.deviceStatus = deviceStatus;
        return r;
    }

    explicit RecordingDevice(std::deque<wb::DeviceReply> replies = {}) : replies_(std::move(replies)) {}
    void setPollingAddress(std::uint8_t) override {}
    using Device::send;
    wb::DeviceReply send(wb::Workbench&, std::int32_t command, std::int32_t transaction,
                         const hart::Values& assigned) override {
        sent.push_back({command, transaction, assigned});
        // Once the queue runs out, every further send is answered.
        if (replies_.empty()) return reply(true);
        auto reply = replies_.front();
        replies_.pop_front();
        return reply;
    }
    wb::LinkFigures figures() const override { return {}; }

    // Public so that tests compare the whole record of sends with ==.
    std::vector<Sent> sent;

private:
    std::deque<wb::DeviceReply> replies_;
};

// --- Access code ------------------------------------------------------------

TEST_F(AccessResetRun, AccessDeviceUnlocksOnlyWithTheUnlockCode) {
    // Every run of meth_access_device starts with the six masks and its locals.
    const Lines head = concat({kSixMasks, {R"(["Builtins.SetLocals",["status","rc","iCode"]])"}});
    // The right code: masked entry, the unlock write, and a final abort check with no prompt in
    // between.
    EXPECT_EQ(run("meth_access_device", R"({"answers": [{"value": 37}]})"),
              concat({head, {kHiddenEntry, kOk}, kUnlockWrite, {kOk}}));
    // The host call carries the real code, which the transcript shows only as "***".
    EXPECT_TRUE(called(R"(["Builtins.AssignInteger","manu_alarm_enable_code",37])"));
    // A wrong code repeats the locals, shows the wrong-code message, which the second answer
    // acknowledges, and makes no write.
    EXPECT_EQ(run("meth_access_device", R"({"answers": [{"value": 38}, {"ok": true}]})"),
              concat({head,
                      {kEntry + "38,0]", kOk, R"(["Builtins.SetLocals",["status","rc","iCode"]])", kWrong, kOk}}));
}

TEST_F(AccessResetRun, WithADeviceTheSendCarriesTheCodeAssignedAndTheDeviceAnswers) {
    auto device = std::make_shared<RecordingDevice>(std::deque{RecordingDevice::reply(true)});
    // The script also offers a reply with rc 5, but the send line must equal kUnlockWrite's with
    // [0,0,0], so the attached device, not the script, answers.
    const Lines transcript = run("meth_access_device", R"({"answers": [{"value": 37}], "replies": [{"rc": 5}]})", device);
    EXPECT_EQ(filtered(transcript, "SendTransactionWithStatus"), Lines{kUnlockWrite.back()});
    // One send only, with command 145, transaction 1 and the three assigned values in the order
    // the method assigns them, the code unmasked.
    EXPECT_EQ(device->sent, (std::vector<RecordingDevice::Sent>{
                                {145, 1, {{"manu_alarm_enable_code", std::int32_t{37}},
                                          {"variable_array_main_index", std::int32_t{137}},
                                          {"unit_none", std::int32_t{251}}}}}));
    EXPECT_TRUE(value("manu_alarm_enable_code").isEmpty()); // never saved
}

TEST_F(AccessResetRun, WithADeviceSilenceAndCommunicationErrorsReachTheMethod) {
    // No answer: the reset's wait loop goes round until the device answers.
    auto resetting = std::make_shared<RecordingDevice>(std::deque{
        RecordingDevice::reply(true), RecordingDevice::reply(false), RecordingDevice::reply(false),
        RecordingDevice::reply(true)});
    // The queue answers the reset write, leaves command 0 unanswered twice, then answers it, so
    // the wait loop reports -3, -3 and then 0.
    const Lines reset = run("meth_general_reset", R"({"answers": [{"value": 37}, {"ok": true}, {"ok": true}, {"ok": true}]})",
                            resetting);
    EXPECT_EQ(filtered(reset, "LastCommandResult"),
              (Lines{R"(["Builtins.LastCommandResult",-3])", R"(["Builtins.LastCommandResult",-3])",
                     R"(["Builtins.LastCommandResult",0])"}));
    EXPECT_EQ(resetting->sent.size(), 5u); // the reset write, command 0 three times, the abort method's unlock

    // The master reset masks communication errors on: a reply with them aborts it.
    auto broken = std::make_shared<RecordingDevice>(
        std::deque{RecordingDevice::reply(true, hart::kCommErrorFlag | hart::kChecksumError, 0x10)});
    EXPECT_EQ(run("master_reset_method", R"({"answers": [{"ok": true}]})", broken),
              (Lines{R"(["Builtins.SetCommErrorMask",127,1])", R"(["Builtins.SetResponseCodeMask",0])",
                     R"(["Builtins.SetDeviceStatusMask",255,0])", R"(["Builtins.SetCommErrorMask",255,1])",
                     R"(["Builtins.SetNoDeviceMask",1])", R"(["Builtins.SetCommErrorMask2",127,1])",
                     R"(["Builtins.SetDeviceStatusMask2",255,0])", R"(["Builtins.SetResponseCodeMask2",0])",
                     R"(["Builtins.SetCommErrorMask2",255,1])", R"(["Builtins.SetNoDeviceMask2",1])",
                     R"(["Builtins.SetLocals",["status"]])", R"(["Builtins.Acknowledge","Perform master reset ?",[],0])",
                     kOk, R"(["Builtins.SendCommand",42,[0,16,136],0])", R"(["Builtins.AbortRequested",true])",
                     R"(["Builtins.AbortMethods",[]])", R"(["Builtins.AbortMethods",[]])"}));
}

TEST_F(AccessResetRun, EditingTheCodeToTheLockCodeRestoresThePreviousOne) {
    struct Case {
        int entered;
        int after;
    };
    // Entering the lock code puts the saved code back (1234 gives 37); any other value, such as
    // 55, stays as entered.
    for (const Case c : {Case{kLock, kUnlock}, Case{55, 55}}) {
        SCOPED_TRACE(c.entered);
        set("manu_alarm_enable_code", kUnlock);
        set("manu_alarm_enable_code_copy", 0);
        // The pre-edit method copies the current code into the copy variable and saves, which the
        // post-edit method can restore from.
        EXPECT_EQ(run("manu_alarm_enable_code_pre_edit"),
                  (Lines{R"(["Builtins.AssignFromVariable","manu_alarm_enable_code_copy","manu_alarm_enable_code",0])",
                         R"(["Builtins.SaveValues"])"}));
        set("manu_alarm_enable_code", c.entered); // the user's edit
        // The post-edit method always reads the code, masked; it copies back and saves only for
        // the lock code.
        Lines expected{R"(["Builtins.NumericValue","manu_alarm_enable_code","***"])"};
        if (c.entered == kLock) {
            expected.push_back(
                R"(["Builtins.AssignFromVariable","manu_alarm_enable_code","manu_alarm_enable_code_copy",0])");
            expected.push_back(R"(["Builtins.SaveValues"])");
        }
        EXPECT_EQ(run("manu_alarm_enable_code_post_edit"), expected);
        EXPECT_EQ(value("manu_alarm_enable_code").toNumber(), c.after);
    }
}

// --- Download ---------------------------------------------------------------

TEST_F(AccessResetRun, PreDownloadSwitchesTheModeOnlyWhereTheDeviceDiffers) {
    // Three replies, one per send in head; the third sets the mode the device reports back.
    const auto script = [](int deviceMode) {
        return R"({"answers": [{"ok": true}], "replies": [{}, {}, {"values": {"manu_mode_cached": )" +
               std::to_string(deviceMode) + "}}]}";
    };
    // The prefix every pre-download run shares: unlock, read the configured mode, then read the
    // device's mode.
    const auto head = [](int configured, int device) {
        return Lines{
            R"(["Builtins.SendTransaction",144,4866,0])", kOk,
            R"(["Builtins.PutInteger","manu_alarm_enable_code","***",0])",
            R"(["Builtins.SendTransaction",145,4864,0])", kOk,
            R"(["Builtins.IntegerValue","manu_mode",)" + std::to_string(configured) + "]",
            R"(["Builtins.SendTransaction",144,4864,0])", kOk,
            R"(["Builtins.IntegerValue","manu_mode_cached",)" + std::to_string(device) + "]",
        };
    };
    set("manu_mode", 1);
    const Lines equal = run("__DDC__pre_download", script(1));
    EXPECT_EQ(equal, head(1, 1));
    // With equal modes, only the three sends of head are made and no mode change is asked for.
    EXPECT_EQ(filtered(equal, "SendTransaction").size(), 3u);
    // The unlock write carries the real code.
    EXPECT_TRUE(called(R"(["Builtins.PutInteger","manu_alarm_enable_code",37])"));

    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        set("manu_mode", mode);
        // (mode + 1) % 3 always differs from mode, covering 0 against 1, 1 against 2 and 2 against
        // 0; the switch transaction is 4865 + mode, so 4865, 4866 and 4867.
        const Lines different = run("__DDC__pre_download", script((mode + 1) % 3));
        EXPECT_EQ(different,
                  concat({head(mode, (mode + 1) % 3),
                          {R"(["Builtins.SetLocals",["iDevice","iDTM"]])",
                           R"(["Builtins.Acknowledge","Oper. mode changes, communication may be interrupted|de|Betriebsart ändert sich, Kommunikation könnte unterbrochen werden",[],0])",
                           kOk, R"(["Builtins.SendTransaction",145,)" + std::to_string(4865 + mode) + ",0]", kOk,
                           R"(["Builtins.PutInteger","manu_alarm_enable_code","***",0])",
                           R"(["Builtins.SendTransaction",145,4864,0])", kOk}}));
        // Three sends of head, the mode switch, and the unlock sent again after it.
        EXPECT_EQ(filtered(different, "SendTransaction").size(), 5u);
    }
}

// --- Resets -----------------------------------------------------------------

TEST_F(AccessResetRun, GeneralResetWaitsForTheDeviceThenUnlocksThroughItsAbortMethod) {
    set("manu_mode", 2);
    // One turn of the reset's wait loop: fresh locals, a two-second delay with a message, and the
    // abort check.
    const Lines waitRound = {R"(["Builtins.SetLocals",["status","rc","iCode"]])",
                             R"(["Builtins.DelayWithMessage",2,"Please wait|de|Bitte warten",[],0])", kOk};
    // The replies answer the reset write, leave the first command 0 silent, answer the second and
    // then the abort method's unlock write.
    const Lines transcript =
        run("meth_general_reset", R"({"answers": [{"value": 37}, {"ok": true}, {"ok": true}],
                                      "replies": [{}, {"silent": true}, {}, {}]})");
    // The code is asked for and checked before the abort method is registered, so only a correct
    // code leads to a reset that is unlocked on abort.
    EXPECT_EQ(transcript,
              concat({{R"(["Builtins.SetLocals",["rc","iCode"]])", kHiddenEntry, kOk,
                       R"(["Builtins.AddAbortMethod","meth_abort_reset",0])"},
                      kSixMasks,
                      {R"(["Builtins.AssignInteger","manu_reset_device",2,0])",
                       R"(["Builtins.AssignCode","variable_array_main_index",148,0])",
                       R"(["Builtins.AssignInteger","manu_mode",0,0])",
                       R"(["Builtins.SendTransactionWithStatus",145,1,[0,0,0],0])", kOk,
                       R"(["Builtins.SendCommand",0,[0,0,0],-3])", kOk},
                      waitRound,
                      {R"(["Builtins.LastCommandResult",-3])", R"(["Builtins.SendCommand",0,[0,0,0],0])", kOk},
                      waitRound,
                      {R"(["Builtins.LastCommandResult",0])", R"(["Builtins.ProcessAbort"])",
                       R"(["Builtins.AbortRequested",true])", R"(["Builtins.AbortMethods",["meth_abort_reset"]])"},
                      // meth_abort_reset, run as abort method
                      kSixMasks, kUnlockWrite,
                      {R"(["Builtins.AbortRequested",true])", R"(["Builtins.AbortMethods",["meth_abort_reset"]])"}}));
}

// Only the sensor reset's value 1 and the unlock code are assigned, so manu_mode is never written,
// and a single command 0 is sent.
TEST_F(AccessResetRun, SensorResetWritesOneAndLeavesTheModeAlone) {
    const Lines transcript =
        run("meth_sensor_reset", R"({"answers": [{"value": 37}, {"ok": true}], "replies": [{}, {}, {}]})");
    EXPECT_EQ(filtered(transcript, "AssignInteger"),
              (Lines{R"(["Builtins.AssignInteger","manu_reset_device",1,0])",
                     R"(["Builtins.AssignInteger","manu_alarm_enable_code","***",0])"}));
    EXPECT_EQ(filtered(transcript, "SendCommand").size(), 1u);
}

TEST_F(AccessResetRun, ResetWithAWrongCodeRegistersNoAbortMethod) {
    // A wrong code that is acknowledged, and a script with no answers at all: neither may register
    // the abort method, assign a value or send.
    for (const char* script : {R"({"answers": [{"value": 38}, {"ok": true}]})", "{}"}) {
        SCOPED_TRACE(script);
        const Lines transcript = run("meth_general_reset", script);
        EXPECT_TRUE(filtered(transcript, "AddAbortMethod").empty());
        EXPECT_TRUE(filtered(transcript, "AssignInteger").empty());
        EXPECT_TRUE(filtered(transcript, "SendTransactionWithStatus").empty());
        for (const auto& line : filtered(transcript, "AbortMethods")) EXPECT_EQ(line, R"(["Builtins.AbortMethods",[]])");
    }
}

TEST_F(AccessResetRun, ResetChangedFlagAsksSendsAndReports) {
    // Unlike kSixMasks, only response-code and device-status masks are set, so communication-error
    // masks keep whatever they had.
    const Lines head = {R"(["Builtins.SetResponseCodeMask",0])", R"(["Builtins.SetDeviceStatusMask",255,0])",
                        R"(["Builtins.SetDeviceStatusMask2",255,0])", R"(["Builtins.SetResponseCodeMask2",0])",
                        R"(["Builtins.SetLocals",["status"]])"};
    // The prompt's last field is the answer: 0 for OK, 1 for cancel.
    const std::string ask = R"(["Builtins.Acknowledge","Reset changed flag ?",[],)";
    struct Case {
        const char* name;
        const char* script;
        Lines tail;
    };
    // Confirmed sends command 38 and reports OK; cancelled aborts before any send; refused gets rc
    // 16 back, which is shown through DisplayResponseStatus instead of the OK delay.
    const Case cases[] = {
        {"confirmed", R"({"answers": [{"ok": true}, {"ok": true}], "replies": [{}]})",
         {ask + "0]", kOk, R"(["Builtins.SendCommand",38,[0,0,0],0])", kOk, R"(["Builtins.SetLocals",["status"]])",
          R"(["Builtins.DelayWithMessage",2,"OK",[],0])", kOk}},
        {"cancelled", R"({"answers": [{"cancel": true}]})",
         {ask + "1]", R"(["Builtins.AbortRequested",true])", R"(["Builtins.AbortMethods",[]])",
          R"(["Builtins.AbortMethods",[]])"}},
        {"refused", R"({"answers": [{"ok": true}], "replies": [{"rc": 16}]})",
         {ask + "0]", kOk, R"(["Builtins.SendCommand",38,[16,0,0],0])", kOk,
          R"(["Builtins.DisplayResponseStatus",38,16,0])", kOk}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run("reset_changed_flag", c.script), concat({head, c.tail}));
    }
}

} // namespace
