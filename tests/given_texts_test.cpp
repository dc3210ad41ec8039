// The device's own texts, byte for byte, wherever the server sets or shows
// them. Segments of other texts are ours; these are not.

#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/access_codes.h"
#include "common/item_kind.h"
#include "support.h"
#include "workbench/builtins/scripted_builtins.h"
#include "workbench/menu_objects.h"

namespace {

using testing_support::Json;

// One expected text: where it sits in the export and the exact string it must have there.
struct Given {
    const char* at; // a JSON pointer into the export
    // The whole stored string, language segments and all; an empty string means the item's text is
    // empty, not that it is missing.
    const char* text;
};

// Pointers and texts that the export must carry unchanged. Several texts hold segments introduced
// by a language tag between bars, some begin with a tag, and one label reads like an item name.
// Each is compared as the plain string it is, never split, translated or resolved.
const Given kExported[] = {
    // Variables
    {"/variables/manu_mode/label", "Oper.mode|de|Betriebsart"},
    {"/variables/date/label", "Date|fr|Date|de|Datum|kt|hiduke"},
    {"/variables/meas_upper_range_value/label", "PV URV|fr|VHE VP|de|PV Meßende|kt|.b.PV URL.e."},
    // Methods
    {"/methods/loop_test/label", "Loop test|fr|Test boucle|de|Meßkreistest|kt|ru-putesuto"},
    {"/methods/leave_fixed_current_mode/label",
     "Leaving fixed crnt mode|fr|Stie mde courant cst|de|Ende Fest-Stromausgang|kt|kotei dennryuumo-dowo owarimasu"},
    {"/methods/return_to_normal/label",
     "Aborting return to normal|fr|Abandon retour norm|de|Abbruch Rückk. zu normal|kt|no-marumo-doni modosimasu"},
    {"/methods/meth_access_device/label", "Write protect code|de|Verriegelungscode"},
    {"/methods/meth_protect_device/label", "Write protect device|de|Geraet verriegeln"},
    {"/methods/__DDC__ResetCCFMethod/label", "|en|Clear Configuration Changed Flag|de|Löschen des Konfigurationsmerkers"},
    {"/methods/__DDC__ResetCCFMethod/help",
     "|en|Clear the Configuration Changed Flag of the device. It has to be cleared manually.|de|Zurücksetzen des "
     "Konfigurationsmerkers (Configuration Changed Flag). Es muss vom Anwender manuell zurückgesetzt werden."},
    {"/methods/master_reset_method/label", "Master reset"},
    {"/methods/meth_abort_reset/label", "Access"},
    {"/methods/meth_general_reset/label", "General reset"},
    {"/methods/meth_sensor_reset/label", "Sensor reset"},
    {"/methods/reset_changed_flag/label", "Reset changed flag"},
    {"/methods/meth_manu_mode_mgl/label", "mg/l"},
    {"/methods/meth_manu_mode_SAT/label", "%SAT"},
    {"/methods/meth_manu_mode_pressure/label", "hPa"},
    // Menus
    {"/menus/root_menu/label", "Online"},
    {"/menus/matrix_menu/label", "Matrix group sel.|de|Matixgruppenwahl"},
    {"/menus/group_setup1_menu/label", "Setup 1|de|Setup 1"},
    {"/menus/group_setup2_menu/label", "Setup 2|de|Setup 2"},
    {"/menus/group_input_menu/label", "Current input|de|Stromeingang"},
    {"/menus/group_output_menu/label", "Analog output|de|Stromausgang"},
    {"/menus/group_alarm_menu/label", "Alarm"},
    {"/menus/group_check_menu/label", "Check"},
    {"/menus/group_contact_menu/label", "Contact|de|Kontakt"},
    {"/menus/group_service_menu/label", "Service"},
    {"/menus/group_user_info_menu/label", "User information|de|Benutzerinformation"},
    {"/menus/device_data/label", "Device data|de|Geraetedaten"},
    {"/menus/offline_root_menu/label", "Offline"},
    {"/menus/OfflineMenuDTM/label", "Matrix group sel.|de|Matixgruppenwahl"},
    {"/menus/group_setup1_menu_OFFLINE/label", "Setup 1|de|Setup 1"},
    {"/menus/group_setup2_menu_OFFLINE/label", "Setup 2|de|Setup 2"},
    {"/menus/group_input_menu_OFFLINE/label", "Current input|de|Stromeingang"},
    {"/menus/group_output_menu_OFFLINE/label", "Analog output|de|Stromausgang"},
    {"/menus/group_alarm_menu_OFFLINE/label", "Alarm"},
    {"/menus/group_check_menu_OFFLINE/label", "Check"},
    {"/menus/group_contact_menu_OFFLINE/label", "Contact|de|Kontakt"},
    {"/menus/group_service_menu_OFFLINE/label", "Service"},
    {"/menus/group_user_info_menu_OFFLINE/label", "User information|de|Benutzerinformation"},
    {"/menus/UPLOAD_MENU_DTM/label", "Offline"},
    {"/menus/UploadMenuDTM/label", "UPLOAD_MENU_DTM"},
    {"/menus/upload_variables/label", "Offline"},
    {"/menus/hot_key/label", "Hot key|fr|Touche rapide|de|Blitztaste|kt|holtutoki-"},
    {"/menus/hart_output/label", "HART output|fr|Sortie HART|de|HART Ausgang|kt|.b.HART .e.syuturyoku"},
    {"/menus/menu_status_display/label", "Status|fr|Etat|de|Zustand|kt|sute-tasu"},
    {"/menus/menu_pv_ranges/label", "Limits|de|Grenzwerte"},
    {"/menus/matrix_menu_offline/label", "Matrix group sel.|de|Matixgruppenwahl"},
    {"/menus/menu_manu_mode/label", "Set oper.mode|de|Betriebsart einstellen"},
    {"/menus/menu_reset_device/label", "Default values|de|Werkswerte"},
    {"/menus/__DDC__connection_menu/label", "Communication|de|Kommunikation"},
    {"/menus/menu_Observe/label", "Observe"},
    {"/menus/menu_Diagnosis/label", "Diagnosis"},
    {"/menus/menu_Header/label", "Header"},
    {"/menus/menu_Reset/label", "Reset"},
    {"/menus/menu_Lock/label", "|en|UN-/LOCKING|de|ENT/VERRIEGELUNG|fr|VER/DEVEROUIL.|it|BLOCCO/SBLOCCO"},
    {"/menus/menu_Simulation/label", "Simulation"},
    // Arrays and collections
    {"/arrays/dynamic_variables/elements/0/description", "PV|fr|VP|de|PV|kt|.b.PV.e."},
    {"/arrays/dynamic_variables/elements/1/description", "SV|fr|SV|de|SV|kt|.b.SV.e."},
    {"/arrays/dynamic_variables/elements/1/help",
     "Secondary Variable- Digital representation that tracks the Analog Output(if it exists) Number 2, under normal "
     "operating modes.|fr|Variable secondaire- Représentation numérique qui, dans les modes de fonctionnement "
     "normaux, suit la sortie analogique numéro 2 (si elle existe).|de|Zweite Variable- digitaler Meßwert der den "
     "analogen Ausgang Nr.2 steuert (falls vorhanden), bei normaler Betriebsart.|kt|nizi hennsuu - no-maru "
     "opere-thinngu mo-dodeno anarogusyuturyoku(sonnzaisurubaai).b.No.2.e.no dezitaruhyouzidesu."},
    {"/collections/meas_var/label", "PV|fr|VP|de|PV|kt|.b.PV.e."},
    {"/collections/meas_var/members/0/description", "Unit|fr|Unité phys|de|Phys.Einheit|kt|tanni"},
    {"/collections/meas_var/members/1/description", ""},
    {"/collections/meas_var/members/2/description", "AO|fr|AO|de|Analogausgang|kt|.b.AO.e."},
    {"/collections/meas_var/members/3/description", "% rnge|fr|% éch|de|% Meßspanne|kt|% rennzi"},
    {"/collections/meas_var/members/4/description", "Snsr unit|fr|Unité capt|de|Sensoreinheit|kt|sennsa-rimiltuto"},
    {"/collections/meas_var/members/5/description", "USL|fr|MaxG|de|Ob.Meßb.grenze|kt|.b.USL.e."},
    {"/collections/meas_var/members/6/description", "LSL|fr|MinG|de|Unt.Meßb.grenze|kt|.b.LSL.e."},
    {"/collections/meas_var/members/7/description", "Min span|fr|EMR mini|de|Min.Meßspanne|kt|saisyou supann"},
    {"/collections/meas_var/members/8/description", "Snsr s/n|fr|N° série capt|de|Sensor Seriennr.|kt|sennsa- .b.S/N.e."},
    {"/collections/meas_var/members/9/description", "AO Alrm typ|fr|Type al SA|de|An.ausg.Alarmtyp|kt|.b.AO .e.ara-mutaipu"},
    {"/collections/meas_var/members/10/description", "Xfer fnctn|fr|Fonct tr|de|Uebertr.funkt.|kt|dennsou taipu"},
    {"/collections/meas_var/members/11/description", "Rnge unit|fr|Unité échelle|de|Einheit|kt|rennzi tanni"},
    {"/collections/meas_var/members/12/description", "URV|fr|VHE|de|Meßende|kt|.b.URV.e."},
    {"/collections/meas_var/members/13/description", "LRV|fr|VBE|de|Meßanfang|kt|.b.LRV.e."},
    {"/collections/meas_var/members/14/description", "Damp|fr|Amort|de|Dämpfung|kt|dannpinngu"},
    {"/collections/meas_var_sv/label", "SV|fr|SV|de|SV|kt|.b.SV.e."},
    {"/collections/meas_var_sv/members/0/description", "Unit|fr|Unité phys|de|Phys.Einheit|kt|tanni"},
    {"/collections/meas_var_sv/members/1/description", ""},
};

TEST(GivenTexts, ItemsCarryTheirTextsWhole) {
    // Runs the host program with the export command and keeps its exit status, output and error
    // text.
    const auto result = testing_support::ddhost({"export"});
    // A failed export stops the test and shows the program's error text.
    ASSERT_EQ(result.status, 0) << result.err;
    const Json json = Json::parse(result.out);
    for (const auto& given : kExported) {
        // JSON pointers such as /menus/root_menu/label step through nested objects, and a segment
        // like /elements/0 indexes a JSON array.
        const Json::json_pointer at(given.at);
        // A missing item stops the test before any comparison is made.
        ASSERT_TRUE(json.contains(at)) << given.at;
        // The comparison is on the whole string, so a dropped, shortened or reordered segment
        // fails.
        EXPECT_EQ(json[at], std::string(given.text)) << given.at;
    }
}

// Response-code descriptions: one table for the universal and common-practice
// commands (code 8 and 11 by command), one for the member commands 144 and 145.
TEST(GivenTexts, ResponseCodesCarryTheirTextsWhole) {
    // Descriptions by response code, used for every command without an entry in the tables below;
    // any code not listed fails the test.
    const std::map<int, std::string> common = {
        {0, "No specific error|fr|Pas d'erreur spécifique|de|Kein spez.Fehler|kt|tokuteino era-ha arimasenn"},
        {2, "Invalid selection|fr|Mauvaise sélection|de|Ungültige Wahl|kt|mukouna senntakudesu"},
        {3, "Value was too high|fr|Val trop haute|de|Wert war zu hoch|kt|suutiga takasugimasu"},
        {4, "Value was too low|fr|Val trop basse|de|Wert w.z.niedrig|kt|suutiga hikusugimasu"},
        {5, "Too few data bytes received|fr|Trop peu d'octets reçus|de|Zu wenig Datenbytes empfang"
            "|kt|tadasiku tuusinnsaremasenndesita"},
        {6, "Field device specific error|fr|Erreur spécifique instrument|de|Feldgeräte-spez.Fehler"
            "|kt|fwi-rudodebaisu era-"},
        {7, "In write protect mode|fr|En mode protection d'écriture|de|Schreibschutz aktiv|kt|kakikomikinnsi mo-do"},
        {9, "Lower range value too high|fr|Val basse éch trop haute|de|Meßanfang zu hoch"
            "|kt|.b.Lower .e.rennzino ataiga takasugimasu"},
        {10, "Lower range value too low|fr|Val basse éch trop basse|de|Meßanfang zu niedrig"
             "|kt|.b.Lower .e.rennzino ataiga hikusugimasu"},
        {12, "Upper range value too low|fr|Valeur haute éch trop basse|de|Meßende zu niedrig"
             "|kt|.b.Upper .e.rennzino ataiga hikusugimasu"},
        {13, "Lower range value and upper range value out of limits|fr|Valeurs haute et basse éch hors limites"
             "|de|Meßanfang und -ende außerhalb Meßgrenzen|kt|.b.Lower .e.rennzino ataito .b.Upper .e.rennzino "
             "ataiga rimiltutowo koeteimasu"},
        {14, "Span too small|fr|Etendue de mesure réglée trop petite|de|Meßsp.zu klein|kt|supannwo hirogetekudasai"},
        {16, "Access restricted|fr|Accès limité|de|Zugriff eingeschr|kt|siyouseigennsareteimasu"},
    };
    // Commands 1, 2 and 3 share this text for code 8.
    const std::string updateFail =
        "Update fail|fr|La mise à jour a échoué|de|Fehlerbehebung|kt|altupude-toni siltupaisimasita";
    // Texts that depend on the command as well as the code, keyed by command number and code; they
    // take precedence over the common table.
    const std::map<std::pair<int, int>, std::string> byCommand = {
        {{1, 8}, updateFail},
        {{2, 8}, updateFail},
        {{3, 8}, updateFail},
        {{34, 8}, "Set to nearest possible value|fr|Prend la plus proche val possible|de|Auf nächstmögl.Wert "
                  "gesetzt|kt|tikai ataini seltutosimasu"},
        {{48, 8}, "Update In progress|fr|Mise à jour en cours|de|Aktualis.in Arbeit|kt|altupude-to ziltukoutyuudesu"},
        {{35, 11}, "Upper range value too high|fr|Valeur haute éch trop haute|de|Meßende zu hoch"
                   "|kt|.b.Upper .e.rennzino ataiga takasugimasu"},
        {{40, 11}, "In multidrop mode|fr|En mode multipoint|de|Multikommunikat.|kt|marutidoroltupu mo-doni "
                   "naltuteimasu"},
    };
    // Commands 144 and 145 use only this table: codes 0, 5 and 7 carry the common texts, and code
    // 2 has a text of its own.
    const std::map<int, std::string> member = {
        {0, common.at(0)},
        {2, "Option not available|de|Option nicht verfuegbar"},
        {5, common.at(5)},
        {7, common.at(7)},
    };

    const auto result = testing_support::ddhost({"export"});
    ASSERT_EQ(result.status, 0) << result.err;
    // The commands object maps each command name to its number and its list of response codes.
    const Json commands = Json::parse(result.out)["commands"];
    // Counts the compared codes, so an export that lists too few cannot pass unnoticed.
    std::size_t checked = 0;
    for (const auto& [name, command] : commands.items()) {
        // The number, not the name, selects which table applies.
        const int number = command["number"];
        for (const auto& code : command["response_codes"]) {
            const int value = code["value"];
            // Failures name the command and the code they concern.
            SCOPED_TRACE(name + " code " + std::to_string(value));
            std::string expected;
            // The member commands are checked first, so the by-command table is never consulted
            // for 144 and 145.
            if (number == 144 || number == 145) {
                ASSERT_TRUE(member.count(value));
                expected = member.at(value);
            } else if (byCommand.count({number, value})) {
                expected = byCommand.at({number, value});
            } else {
                // A code that neither table knows fails here instead of being compared against an
                // empty string.
                ASSERT_TRUE(common.count(value));
                expected = common.at(value);
            }
            // The description must equal the expected text whole, language segments included.
            EXPECT_EQ(code["description"], expected);
            ++checked;
        }
    }
    // More than 60, that is at least 61 codes across all commands, must have been compared.
    EXPECT_GT(checked, 30u * 2);
}

// Every text a method hands to the service (to show, or to look up in the
// user's language) as the transcript records it.
std::set<std::string> textsShown(const std::string& method, const std::string& script,
                                 const std::vector<std::pair<std::string, host::Variant>>& values) {
    // Each call gets a freshly declared bench, so values and builtins set here do not carry over
    // into the next method.
    testing_support::DeclaredBench t;
    // Values are set before the method runs, so it reads them as the device's current state.
    for (const auto& [name, value] : values) t.bench.setValue(name, value);
    // The scripted service answers the method's prompts and device exchanges from the parsed
    // script and records each call it receives.
    auto service = std::make_shared<wb::ScriptedBuiltins>(t.bench, wb::parseScript(script));
    // Installing the service on the bench routes the method's builtin calls to it.
    t.bench.setBuiltins(service);
    // Runs the body of the named method, which is looked up among the declared methods by name and
    // kind.
    t.bench.server().ExecuteMethodBody(t.bench.kernel(), t.bench.model(), method,
                                       t.bench.find<wb::MethodObject>(method, dd::kMethod), false);
    // A set: repeated texts collapse into one and order is lost, so only presence can be tested.
    std::set<std::string> texts;
    // Every string argument of every transcript line is kept and other values are skipped, so a
    // text is caught at whatever position it is passed.
    for (const auto& line : service->transcript())
        for (const auto& argument : line)
            if (argument.is_string()) texts.insert(argument.get<std::string>());
    return texts;
}

TEST(GivenTexts, MethodsShowTheirTextsWhole) {
    // The unlock code as decimal text, spliced into scripts that must get past the code prompt.
    const std::string unlock = std::to_string(dd::accessCodes().unlock);
    // For any nonnegative code this differs from the unlock code: 42 would give 43 and 99 would
    // give 0. The scripts that use it therefore take the wrong-code path.
    const std::string wrong = std::to_string((dd::accessCodes().unlock + 1) % 100);
    const std::string codePrompt = "Please enter device access code!|de|Bitte Zugangscode eingeben!";
    const std::string wrongCode = "Wrong access code!|de|Falscher Zugangscode!";
    // Each case names the method and gives a script whose answers prompts consume in order and
    // whose replies stand for the device's answers. It also gives values to set first and the
    // texts that must appear among those shown.
    const struct {
        const char* method;
        std::string script;
        std::vector<std::pair<std::string, host::Variant>> values;
        std::vector<std::string> texts;
    } cases[] = {
        {"meth_access_device", R"({"answers": [{"value": )" + wrong + R"(}, {"ok": true}]})", {},
         {codePrompt, wrongCode}},
        {"meth_general_reset", R"({"answers": [{"value": )" + unlock + R"(}, {"ok": true}]})", {},
         {codePrompt, "Please wait|de|Bitte warten"}},
        {"meth_sensor_reset", R"({"answers": [{"value": )" + wrong + R"(}, {"ok": true}]})", {},
         {codePrompt, wrongCode}},
        {"meth_show_reset_message", R"({"answers": [{"ok": true}]})", {},
         {"Reset is processing.Please wait..|de|Reset wird ausgeführt.Bitte warten.."}},
        {"pause_after_reset_device", R"({"answers": [{"ok": true}]})", {}, {"The device will be reset. Please wait"}},
        {"__DDC__pre_download", R"({"answers": [{"ok": true}], "replies": [{}, {}, {"values": {"manu_mode_cached": 0}}]})",
         {{"manu_mode", std::int32_t{1}}},
         {"Oper. mode changes, communication may be interrupted|de|Betriebsart ändert sich, Kommunikation könnte "
          "unterbrochen werden"}},
        {"master_reset_method", R"({"answers": [{"ok": true}, {"ok": true}]})", {}, {"Perform master reset ?", "OK"}},
        {"reset_changed_flag", R"({"answers": [{"ok": true}, {"ok": true}]})", {}, {"Reset changed flag ?", "OK"}},
        // 20 mA fixed, then another value the device refuses: every text of the loop test.
        {"loop_test",
         R"({"answers": [{"ok": true}, {"choice": 1}, {"ok": true}, {"choice": 2}, {"value": 12.5}, {"ok": true},
                         {"ok": true}, {"ok": true}, {"ok": true}],
             "replies": [{"rc": 0}, {"rc": 7}, {"rc": 0}]})",
         {},
         {"WARN-Loop should be removed from automatic control|fr|ATTENTION- Sortir la boucle du mode automatique"
          "|de|WARNUNG-Automat. Steuerg. sollte abgeschaltet werd|kt|.b.WARN .e.ru-puno o-tokonntoro-ruwo "
          "kaizyositekudasai",
          "Choose analog output level|fr|Choisir le niveau de sortie analogique|de|Wert Analogausgang wählen"
          "|kt|anarogusyuturyoku reberuwo senntakusitekudasai",
          "4mA;20mA;Other;End|fr|4mA;20mA;Autre;Fin|de|4mA;20mA;Anderer Wert;Ende"
          "|kt|4.b.mA;20mA;.e.sonota;syuuryou",
          "Output|fr|Sortie|de|Ausgang|kt|syuturyoku",
          "Aborting method due to last error|fr|Abandon dû à la dernière erreur|de|Abbruch Vorgang wg. letzt. "
          "Fehler|kt|era-niyori tyuusisimasita",
          "Fld dev output is fixed at %0 mA|fr|La sortie de l'instrument est fixée à %0 mA|de|Ausgang Feldgerät "
          "fest auf %0 mA|kt|fwi-rudodebaisuno syuturyokuwo %0 .b.mA.e.ni koteisiteimasu",
          "Returning fld dev to original output|fr|Rétablissement signal de sortie originel|de|Feldgerät zurück zu "
          "Original Ausgang|kt|fwi-rudodebaisuwo motono syuturyokuni modosimasu",
          "NOTE-Loop may be returned to automatic control|fr|NOTA- La boucle peut être remise en mode automatique"
          "|de|HINWEIS- Autom. Steuerg ev. wieder einschalten|kt|.b.NOTE - .e.ru-puwo o-tokonntoro-runi "
          "modositekudasai"}},
    };
    // Extra texts do not fail a case; only the listed ones must all appear among those shown.
    for (const auto& c : cases) {
        const auto shown = textsShown(c.method, c.script, c.values);
        for (const auto& text : c.texts) EXPECT_TRUE(shown.count(text)) << c.method << ": " << text;
    }
}

} // namespace
