// Access, mode, reset and loop test methods.
#include "items/methods/methods.h"

namespace dd {

namespace {

constexpr MethodDef kDeviceMethods[] = {
    {.name = "__DDC__pre_download"},
    {.name = "__DDC__post_download"},
    {.name = "manu_alarm_enable_code_pre_edit"},
    {.name = "manu_alarm_enable_code_post_edit"},
    {.name = "loop_test",
     .label = "Loop test|fr|Test boucle|de|Meßkreistest|kt|ru-putesuto",
     .help = "Loop test- Allows the User to manually manipulate the Analog Output to a selected "
             "constant output value."
             "|fr|Test boucle- Permet à l'utilisateur de forcer manuellement la sortie analogique "
             "à une valeur constante choisie."
             "|de|Meßkreistest- Erlaubt dem Anwender, den Analogausgang manuell auf einen "
             "gewählten konstanten Ausgangswert zu setzen."
             "|kt|ru-putesuto- yu-za-ga anarogu syuturyoku wo senntakusita ittei no "
             "syuturyokuti ni syudou de settei dekimasu."},
    {.name = "leave_fixed_current_mode",
     .label = "Leaving fixed crnt mode|fr|Stie mde courant cst|de|Ende Fest-Stromausgang"
              "|kt|kotei dennryuumo-dowo owarimasu",
     .help = "Leaving Fixed Current Mode- Takes the Analog Output out of a mode where the output "
             "was a constant value, and returns the output to a mode where the output the tracks "
             "the input."
             "|fr|Sortie du mode courant constant- Sort la sortie analogique du mode à valeur "
             "constante et la ramène au mode où la sortie suit l'entrée."
             "|de|Ende Fest-Stromausgang- Beendet den Betrieb des Analogausgangs mit konstantem "
             "Wert und schaltet ihn zurück in den Betrieb, in dem er dem Eingang folgt."},
    {.name = "return_to_normal",
     .label = "Aborting return to normal|fr|Abandon retour norm|de|Abbruch Rückk. zu normal"
              "|kt|no-marumo-doni modosimasu"},
    {.name = "update_meas_value_units"},
    {.name = "copy_unit_min_sec"},
    {.name = "pause_after_reset_device"},
    {.name = "meth_access_device", .label = "Write protect code|de|Verriegelungscode"},
    {.name = "meth_protect_device", .label = "Write protect device|de|Geraet verriegeln"},
    {.name = "meth_manu_mode_mgl", .label = "mg/l"},
    {.name = "meth_manu_mode_SAT", .label = "%SAT"},
    {.name = "meth_manu_mode_pressure", .label = "hPa"},
    {.name = "meth_sensor_reset", .label = "Sensor reset"},
    {.name = "meth_general_reset", .label = "General reset"},
    {.name = "meth_show_reset_message"},
    {.name = "meth_abort_reset", .label = "Access"},
    {.name = "reset_changed_flag", .label = "Reset changed flag"},
    {.name = "master_reset_method", .label = "Master reset"},
};

} // namespace

std::span<const MethodDef> deviceMethods() { return kDeviceMethods; }

} // namespace dd
