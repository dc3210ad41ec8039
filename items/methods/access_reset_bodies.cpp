// Download, access-code edit and reset method bodies.
#include "items/methods/access_reset_bodies.h"

#include <cstdint>

#include "common/access_codes.h"
#include "items/methods/method_run.h"

namespace dd {

namespace {

constexpr const char* kEnterCode = "Please enter device access code!|de|Bitte Zugangscode eingeben!";
constexpr const char* kWrongCode = "Wrong access code!|de|Falscher Zugangscode!";

// The device gave no answer to the last send.
constexpr std::int32_t kNoAnswer = -3;

// Asks for the code; false (after the wrong-code message where the run goes
// on) unless the unlock code was entered.
bool codeAccepted(MethodRun& run, std::int32_t& rc, std::int32_t& code) {
    auto& b = run.builtins();
    run.setLocals({"rc", "iCode"});
    rc = b.GetLocalVariableValue(kEnterCode, {}, code);
    if (run.aborted()) return false;
    if (rc == 0 && code == accessCodes().unlock) return true;
    run.setLocals({"rc", "iCode"});
    b.Acknowledge(kWrongCode, {});
    (void)run.aborted();
    return false;
}

// Writes the reset kind into the device and waits until it answers again;
// the final forced abort runs the abort method that unlocks the device.
void deviceReset(const MethodInputs& in, std::int32_t kind) {
    MethodRun run(in, {{"status", kStatusSize}});
    std::int32_t& rc = run.integer("rc");
    std::int32_t& code = run.integer("iCode");
    auto& b = run.builtins();
    if (!codeAccepted(run, rc, code)) return;
    b.AddAbortMethod("meth_abort_reset");
    clearSixMasks(b);
    b.AssignInteger("manu_reset_device", kind);
    b.AssignCode("variable_array_main_index", 148);
    // A general reset brings the device back to mg/l.
    if (kind == 2) b.AssignInteger("manu_mode", 0);
    b.SendTransactionWithStatus(145, 1, run.array("status"));
    if (run.aborted()) return;
    do {
        b.SendCommand(0, run.array("status"));
        if (run.aborted()) return;
        run.setLocals({"status", "rc", "iCode"});
        b.DelayWithMessage(2, "Please wait|de|Bitte warten", {});
        if (run.aborted()) return;
    } while (b.LastCommandResult() == kNoAnswer);
    b.ProcessAbort();
    (void)run.aborted();
}

// Sends the command and shows its response code where it is not 0; true
// when the command succeeded and the run goes on.
bool sendAndReport(MethodRun& run, std::int32_t command) {
    auto& b = run.builtins();
    const auto& status = run.array("status");
    b.SendCommand(command, status);
    if (run.aborted()) return false;
    const std::int32_t responseCode = status->Byte(0);
    if (responseCode == 0) return true;
    b.DisplayResponseStatus(command, responseCode);
    (void)run.aborted();
    return false;
}

// Confirmation, the command, then its outcome.
void confirmedCommand(MethodRun& run, const char* question, std::int32_t command) {
    auto& b = run.builtins();
    run.setLocals({"status"});
    b.Acknowledge(question, {});
    if (run.aborted()) return;
    if (!sendAndReport(run, command)) return;
    run.setLocals({"status"});
    b.DelayWithMessage(2, "OK", {});
    (void)run.aborted();
}

} // namespace

// Unlocks the device for the download, keeping its own code aside, and
// brings the device's operating mode to the configured one.
void preDownload(const MethodInputs& in) {
    MethodRun run(in);
    std::int32_t& device = run.integer("iDevice");
    std::int32_t& configured = run.integer("iDTM");
    auto& b = run.builtins();
    b.SendTransaction(144, 4866);
    if (run.aborted()) return;
    b.PutInteger("manu_alarm_enable_code", accessCodes().unlock);
    b.SendTransaction(145, 4864);
    if (run.aborted()) return;
    configured = b.IntegerValue("manu_mode");
    b.SendTransaction(144, 4864);
    if (run.aborted()) return;
    device = b.IntegerValue("manu_mode_cached");
    if (device == configured) return;
    run.setLocals();
    b.Acknowledge("Oper. mode changes, communication may be interrupted"
                  "|de|Betriebsart ändert sich, Kommunikation könnte unterbrochen werden",
                  {});
    if (run.aborted()) return;
    b.SendTransaction(145, 4865 + configured);
    if (run.aborted()) return;
    // Unlocked once more, now in the new mode.
    b.PutInteger("manu_alarm_enable_code", accessCodes().unlock);
    b.SendTransaction(145, 4864);
    (void)run.aborted();
}

// Gives the device back the code it had before the download.
void postDownload(const MethodInputs& in) {
    MethodRun run(in);
    auto& b = run.builtins();
    b.AssignFromVariable("manu_alarm_enable_code", "manu_alarm_enable_code_backup");
    b.SendTransaction(145, 4864);
    (void)run.aborted();
}

void accessCodePreEdit(const MethodInputs& in) {
    MethodRun run(in);
    auto& b = run.builtins();
    b.AssignFromVariable("manu_alarm_enable_code_copy", "manu_alarm_enable_code");
    b.SaveValues();
}

// The lock code is not a code to keep: the one before the edit comes back.
void accessCodePostEdit(const MethodInputs& in) {
    MethodRun run(in);
    auto& b = run.builtins();
    if (b.NumericValue("manu_alarm_enable_code") != accessCodes().lock) return;
    b.AssignFromVariable("manu_alarm_enable_code", "manu_alarm_enable_code_copy");
    b.SaveValues();
}

// The device restarts after the write; its reset variable is read back once
// it answers again.
void pauseAfterResetDevice(const MethodInputs& in) {
    MethodRun run(in);
    auto& b = run.builtins();
    run.setLocals();
    b.DelayWithMessage(23, "The device will be reset. Please wait", {});
    if (run.aborted()) return;
    b.SendTransaction(144, 4868);
    (void)run.aborted();
}

void sensorReset(const MethodInputs& in) { deviceReset(in, 1); }

void generalReset(const MethodInputs& in) { deviceReset(in, 2); }

void showResetMessage(const MethodInputs& in) {
    MethodRun run(in);
    run.setLocals();
    run.builtins().DelayWithMessage(30, "Reset is processing.Please wait..|de|Reset wird ausgeführt.Bitte warten..",
                                    {});
    (void)run.aborted();
}

void resetChangedFlag(const MethodInputs& in) {
    MethodRun run(in, {{"status", kStatusSize}});
    auto& b = run.builtins();
    b.SetResponseCodeMask(0);
    b.SetDeviceStatusMask(255, 0);
    b.SetDeviceStatusMask2(255, 0);
    b.SetResponseCodeMask2(0);
    confirmedCommand(run, "Reset changed flag ?", 38);
}

// Communication errors and a silent device end the run; response codes and
// device status come back to it.
void masterReset(const MethodInputs& in) {
    MethodRun run(in, {{"status", kStatusSize}});
    auto& b = run.builtins();
    b.SetCommErrorMask(127, 1);
    b.SetResponseCodeMask(0);
    b.SetDeviceStatusMask(255, 0);
    b.SetCommErrorMask(255, 1);
    b.SetNoDeviceMask(1);
    b.SetCommErrorMask2(127, 1);
    b.SetDeviceStatusMask2(255, 0);
    b.SetResponseCodeMask2(0);
    b.SetCommErrorMask2(255, 1);
    b.SetNoDeviceMask2(1);
    confirmedCommand(run, "Perform master reset ?", 42);
}

void clearConfigChangedFlag(const MethodInputs& in) {
    MethodRun run(in, {{"status", kStatusSize}});
    auto& b = run.builtins();
    b.SetResponseCodeMask(0);
    b.SetResponseCodeMask2(0);
    b.SetDeviceStatusMask(255, 0);
    b.SetDeviceStatusMask2(255, 0);
    (void)sendAndReport(run, 38);
}

} // namespace dd
