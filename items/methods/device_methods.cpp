// Access, mode, reset and loop test methods.
#include "common/access_codes.h"
#include "items/methods/access_reset_bodies.h"
#include "items/methods/loop_test.h"
#include "items/methods/method_run.h"
#include "items/methods/methods.h"

namespace dd {

namespace {

// Writes the access code through member 137 of variable array 1.
void writeAccessCode(MethodRun& run, std::int32_t code) {
    auto& b = run.builtins();
    // The steps run in order: first the code value, then row number 137 (manu_alarm_enable_code in
    // kMain), then unit code 251. All three are assigned before the transaction that follows.
    // deviceReset writes row 148 in the same pattern.
    b.AssignInteger("manu_alarm_enable_code", code);
    b.AssignCode("variable_array_main_index", 137);
    b.AssignCode("unit_none", 251);
    b.SendTransactionWithStatus(145, 1, run.array("status"));
    (void)run.aborted();
}

// Writes the unlock code only when the entry succeeds and equals the unlock code; any other
// outcome shows the wrong-code message and sends nothing.
void accessDevice(const MethodInputs& in) {
    MethodRun run(in, {{"status", kStatusSize}});
    std::int32_t& rc = run.integer("rc");
    std::int32_t& code = run.integer("iCode");
    auto& b = run.builtins();
    clearSixMasks(b);
    run.setLocals();
    rc = b.GetLocalVariableValue("Please enter device access code!|de|Bitte Zugangscode eingeben!", {},
                                 code);
    // An abort at the prompt ends the run before the entered code is checked.
    if (run.aborted()) return;
    // A nonzero rc means the entry failed; the || then takes the refusal branch without comparing
    // code.
    if (rc != 0 || code != accessCodes().unlock) {
        run.setLocals();
        b.Acknowledge("Wrong access code!|de|Falscher Zugangscode!", {});
        (void)run.aborted();
        return;
    }
    writeAccessCode(run, accessCodes().unlock);
}

// Writes 0 as the access code, without asking for any code first.
void protectDevice(const MethodInputs& in) {
    MethodRun run(in, {{"status", kStatusSize}});
    clearSixMasks(run.builtins());
    writeAccessCode(run, 0);
}

// Named meth_abort_reset in the table, which is the method deviceReset registers for its abort. It
// writes the unlock code without a prompt.
void abortReset(const MethodInputs& in) {
    MethodRun run(in, {{"status", kStatusSize}});
    clearSixMasks(run.builtins());
    writeAccessCode(run, accessCodes().unlock);
}

// Member 2 (the operating mode) written as a constant by transaction
// 4865 + mode; the device switches, the configured mode is left alone.
template <std::int32_t Mode>
void switchOperatingMode(const MethodInputs& in) {
    MethodRun run(in);
    // Mode 0, 1 and 2 give transactions 4865, 4866 and 4867; preDownload uses the same sum with
    // the configured mode.
    run.builtins().SendTransaction(145, 4865 + Mode);
    (void)run.aborted();
}

// The unit of the measured value follows the mode and, in mg/l mode, the
// chosen concentration unit; member 6 is read back so the device's unit
// arrives with the altitude range.
void updateMeasValueUnits(const MethodInputs& in) {
    MethodRun run(in);
    auto& b = run.builtins();
    // Example: mode 0 with manu_meas_value_unit 1 stores 206, and mode 1 stores 242. A mode above
    // 2, or a unit above 2 in mode 0, leaves meas_value_units unchanged.
    if (b.IntegerValue("manu_mode") == 0) {
        if (b.IntegerValue("manu_meas_value_unit") == 0) b.PutInteger("meas_value_units", 240);
        if (b.IntegerValue("manu_meas_value_unit") == 1) b.PutInteger("meas_value_units", 206);
        if (b.IntegerValue("manu_meas_value_unit") == 2) b.PutInteger("meas_value_units", 213);
    }
    if (b.IntegerValue("manu_mode") == 1) b.PutInteger("meas_value_units", 242);
    if (b.IntegerValue("manu_mode") == 2) b.PutInteger("meas_value_units", 241);
    b.SendTransaction(144, 262);
    // An abort during the read-back returns before SaveValues, so nothing is saved.
    if (run.aborted()) return;
    b.SaveValues();
}

// The alarm delay unit (0 s, 1 min) mirrored into its unit code.
void copyUnitMinSec(const MethodInputs& in) {
    MethodRun run(in);
    auto& b = run.builtins();
    // Unit 0 stores code 51 and unit 1 stores 50. Any other value keeps the previous code, yet
    // SaveValues still runs.
    const std::int32_t unit = b.IntegerValue("manu_alarm_delay_unit");
    if (unit == 0) b.AssignCode("unit_min_sec", 51);
    else if (unit == 1) b.AssignCode("unit_min_sec", 50);
    b.SaveValues();
}

// The names are the keys other code uses. deviceReset registers meth_abort_reset by name, so
// renaming that entry breaks its abort. The template gives one entry for each of modes 0, 1 and 2.
constexpr MethodDef kDeviceMethods[] = {
    {.name = "__DDC__pre_download", .body = preDownload},
    {.name = "__DDC__post_download", .body = postDownload},
    {.name = "manu_alarm_enable_code_pre_edit", .body = accessCodePreEdit},
    {.name = "manu_alarm_enable_code_post_edit", .body = accessCodePostEdit},
    {.name = "loop_test",
     .label = "Loop test|fr|Test boucle|de|Meßkreistest|kt|ru-putesuto",
     .help = "Loop test- Allows the User to manually manipulate the Analog Output to a selected "
             "constant output value."
             "|fr|Test boucle- Permet à l'utilisateur de forcer manuellement la sortie analogique "
             "à une valeur constante choisie."
             "|de|Meßkreistest- Erlaubt dem Anwender, den Analogausgang manuell auf einen "
             "gewählten konstanten Ausgangswert zu setzen."
             "|kt|ru-putesuto- yu-za-ga anarogu syuturyoku wo senntakusita ittei no "
             "syuturyokuti ni syudou de settei dekimasu.",
     .body = loopTest},
    {.name = "leave_fixed_current_mode",
     .label = "Leaving fixed crnt mode|fr|Stie mde courant cst|de|Ende Fest-Stromausgang"
              "|kt|kotei dennryuumo-dowo owarimasu",
     .help = "Leaving Fixed Current Mode- Takes the Analog Output out of a mode where the output "
             "was a constant value, and returns the output to a mode where the output the tracks "
             "the input."
             "|fr|Sortie du mode courant constant- Sort la sortie analogique du mode à valeur "
             "constante et la ramène au mode où la sortie suit l'entrée."
             "|de|Ende Fest-Stromausgang- Beendet den Betrieb des Analogausgangs mit konstantem "
             "Wert und schaltet ihn zurück in den Betrieb, in dem er dem Eingang folgt.",
     .body = leaveFixedCurrentMode},
    {.name = "return_to_normal",
     .label = "Aborting return to normal|fr|Abandon retour norm|de|Abbruch Rückk. zu normal"
              "|kt|no-marumo-doni modosimasu",
     .body = returnToNormal},
    {.name = "update_meas_value_units", .body = updateMeasValueUnits},
    {.name = "copy_unit_min_sec", .body = copyUnitMinSec},
    {.name = "pause_after_reset_device", .body = pauseAfterResetDevice},
    {.name = "meth_access_device", .label = "Write protect code|de|Verriegelungscode",
     .body = accessDevice},
    {.name = "meth_protect_device", .label = "Write protect device|de|Geraet verriegeln",
     .body = protectDevice},
    {.name = "meth_manu_mode_mgl", .label = "mg/l", .body = switchOperatingMode<0>},
    {.name = "meth_manu_mode_SAT", .label = "%SAT", .body = switchOperatingMode<1>},
    {.name = "meth_manu_mode_pressure", .label = "hPa", .body = switchOperatingMode<2>},
    {.name = "meth_sensor_reset", .label = "Sensor reset", .body = sensorReset},
    {.name = "meth_general_reset", .label = "General reset", .body = generalReset},
    {.name = "meth_show_reset_message", .body = showResetMessage},
    {.name = "meth_abort_reset", .label = "Access", .body = abortReset},
    {.name = "reset_changed_flag", .label = "Reset changed flag", .body = resetChangedFlag},
    {.name = "master_reset_method", .label = "Master reset", .body = masterReset},
};

} // namespace

std::span<const MethodDef> deviceMethods() { return kDeviceMethods; }

} // namespace dd
