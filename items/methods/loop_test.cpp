// The loop test: the analog output fixed at chosen currents until the user
// ends it, and the two abort methods that hand the loop back.
#include "items/methods/loop_test.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "common/reference_checks.h"

namespace dd {

namespace {

constexpr std::string_view kWarning =
    "WARN-Loop should be removed from automatic control"
    "|fr|ATTENTION- Sortir la boucle du mode automatique"
    "|de|WARNUNG-Automat. Steuerg. sollte abgeschaltet werd"
    "|kt|.b.WARN .e.ru-puno o-tokonntoro-ruwo kaizyositekudasai";
constexpr std::string_view kChoicePrompt =
    "Choose analog output level"
    "|fr|Choisir le niveau de sortie analogique"
    "|de|Wert Analogausgang wählen"
    "|kt|anarogusyuturyoku reberuwo senntakusitekudasai";
constexpr std::string_view kOptions =
    "4mA;20mA;Other;End"
    "|fr|4mA;20mA;Autre;Fin"
    "|de|4mA;20mA;Anderer Wert;Ende"
    "|kt|4.b.mA;20mA;.e.sonota;syuuryou";
constexpr std::string_view kValuePrompt =
    "Output"
    "|fr|Sortie"
    "|de|Ausgang"
    "|kt|syuturyoku";
constexpr std::string_view kError =
    "Aborting method due to last error"
    "|fr|Abandon dû à la dernière erreur"
    "|de|Abbruch Vorgang wg. letzt. Fehler"
    "|kt|era-niyori tyuusisimasita";
constexpr std::string_view kFixed =
    "Fld dev output is fixed at %0 mA"
    "|fr|La sortie de l'instrument est fixée à %0 mA"
    "|de|Ausgang Feldgerät fest auf %0 mA"
    "|kt|fwi-rudodebaisuno syuturyokuwo %0 .b.mA.e.ni koteisiteimasu";
constexpr std::string_view kReturning =
    "Returning fld dev to original output"
    "|fr|Rétablissement signal de sortie originel"
    "|de|Feldgerät zurück zu Original Ausgang"
    "|kt|fwi-rudodebaisuwo motono syuturyokuni modosimasu";
constexpr std::string_view kNote =
    "NOTE-Loop may be returned to automatic control"
    "|fr|NOTA- La boucle peut être remise en mode automatique"
    "|de|HINWEIS- Autom. Steuerg ev. wieder einschalten"
    "|kt|.b.NOTE - .e.ru-puwo o-tokonntoro-runi modositekudasai";

// Where the analog output is named in the common-practice description:
// element 1 of the dynamic variables, member ANALOG_VALUE.
struct AnalogOutputAt {
    std::int32_t line;
    std::int32_t collectionColumn;
    std::int32_t memberColumn;
};

constexpr AnalogOutputAt kAt4mA{64, 79, 85};
constexpr AnalogOutputAt kAt20mA{68, 79, 85};
constexpr AnalogOutputAt kAtEntered{73, 103, 109};
constexpr AnalogOutputAt kAtFixed{107, 84, 90};
constexpr AnalogOutputAt kAtLeaving{435, 63, 69};

constexpr std::int32_t kFixedCurrentMode = 40;

// Looked up anew at every use: the host may rearrange its store between two.
std::string analogOutput(const Context& ctx, const AnalogOutputAt& at) {
    return resolveArrayMemberName(ctx, "dynamic_variables", 1, "ANALOG_VALUE",
                                  {source::kCommonPart2, at.line, at.collectionColumn},
                                  {source::kCommonPart2, at.line, at.memberColumn});
}

void store(MethodRun& run, std::string_view local, std::string_view text) {
    run.array(local)->SetText(run.builtins().DictionaryText(std::string(text)));
}

std::string held(const MethodRun& run, std::string_view local) { return run.array(local)->Text(); }

// Shows the text through disp_string1 until confirmed; true when the body must end.
bool acknowledge(MethodRun& run, std::string_view text, const host::ItemIds& ids = {}) {
    store(run, "disp_string1", text);
    run.setLocals();
    run.builtins().Acknowledge(held(run, "disp_string1"), ids);
    return run.aborted();
}

// The error text for two seconds, then the method ends through its abort methods.
bool giveUp(MethodRun& run) {
    store(run, "disp_string1", kError);
    run.setLocals();
    run.builtins().DelayWithMessage(2, held(run, "disp_string1"), {});
    if (run.aborted()) return true;
    run.builtins().ProcessAbort();
    return run.aborted();
}

// "Value was too high" and "Value was too low": shown, and the test goes on.
bool outOfRange(std::int32_t rc) { return rc == 3 || rc == 4; }

} // namespace

void loopTest(const MethodInputs& in) {
    MethodRun run(in, {{"status", kStatusSize}, {"disp_string1", kDisplaySize}, {"disp_string2", kDisplaySize}});
    std::int32_t& choice = run.integer("choice");
    host::ItemIds& varId = run.ids("var_id");
    std::int32_t& useAbortMethod = run.integer("use_abort_method", 0);
    run.integer("slen1", kDisplaySize);
    run.integer("slen2", kDisplaySize);
    run.arrangeLocals({"status", "choice", "var_id", "use_abort_method", "disp_string1", "disp_string2",
                       "slen1", "slen2"});
    varId.assign(1, 0);
    auto& b = run.builtins();
    const auto& status = run.array("status");

    if (acknowledge(run, kWarning)) return;
    // Until a current is fixed there is nothing to undo but the reminder.
    b.AddAbortMethod("return_to_normal");
    b.SetResponseCodeMask(0);
    b.SetDeviceStatusMask(255, 0);
    b.SetDeviceStatusMask2(255, 0);
    b.SetResponseCodeMask2(0);
    useAbortMethod = 0;
    do {
        store(run, "disp_string1", kChoicePrompt);
        store(run, "disp_string2", kOptions);
        run.setLocals();
        const std::string prompt = held(run, "disp_string1");
        const std::string options = held(run, "disp_string2");
        choice = b.SelectFromList(prompt, {}, options);
        if (run.aborted()) return;

        if (choice == 0) {
            b.AssignFloat(analogOutput(in.ctx, kAt4mA), 4);
        } else if (choice == 1) {
            b.AssignFloat(analogOutput(in.ctx, kAt20mA), 20);
        } else if (choice == 2) {
            store(run, "disp_string1", kValuePrompt);
            const std::string output = analogOutput(in.ctx, kAtEntered);
            run.setLocals();
            b.GetDeviceVariableValue(held(run, "disp_string1"), {}, output);
            if (run.aborted()) return;
        } else {
            b.ProcessAbort();
            if (run.aborted()) return;
        }

        b.SendCommand(kFixedCurrentMode, status);
        if (run.aborted()) return;
        const std::int32_t rc = status->Byte(0);

        if (useAbortMethod == 0) {
            if (rc != 0 && !outOfRange(rc)) {
                b.DisplayResponseStatus(kFixedCurrentMode, rc);
                if (run.aborted()) return;
                if (giveUp(run)) return;
            }
            // From the first fixed current on, an abort must leave fixed current mode.
            if (rc == 0) {
                b.RemoveAbortMethod("return_to_normal");
                b.AddAbortMethod("leave_fixed_current_mode");
                useAbortMethod = 1;
            }
        }
        if (rc != 0) {
            b.DisplayResponseStatus(kFixedCurrentMode, rc);
            if (run.aborted()) return;
            if (!outOfRange(rc) && giveUp(run)) return;
        }
        if (rc == 0) {
            varId[0] = b.ItemIdOf(analogOutput(in.ctx, kAtFixed));
            if (run.aborted()) return;
            if (acknowledge(run, kFixed, varId)) return;
        }
    } while (choice < 3);

    b.ProcessAbort();
    (void)run.aborted();
}

void leaveFixedCurrentMode(const MethodInputs& in) {
    MethodRun run(in, {{"status", kStatusSize}, {"disp_string1", kDisplaySize}});
    run.ids("var_id");
    run.integer("slen1", kDisplaySize);
    run.arrangeLocals({"status", "var_id", "disp_string1", "slen1"});
    auto& b = run.builtins();
    const auto& status = run.array("status");

    b.AssignFloat(analogOutput(in.ctx, kAtLeaving), 0);
    b.SetResponseCodeMask(0);
    b.SetResponseCodeMask2(0);
    b.SetDeviceStatusMask(255, 0);
    b.SetDeviceStatusMask2(255, 0);
    std::int32_t rc = 0;
    bool cancelled = false;
    do {
        store(run, "disp_string1", kReturning);
        run.setLocals();
        // Running as an abort method the request to abort is ignored, so a
        // cancelled wait is the user's only way out of a device that keeps
        // refusing: it stops the repetition.
        cancelled = b.DelayWithMessage(3, held(run, "disp_string1"), {}) != 0;
        if (run.aborted()) return;
        b.SendCommand(kFixedCurrentMode, status);
        if (run.aborted()) return;
        rc = status->Byte(0);
        if (rc != 0) {
            b.DisplayResponseStatus(kFixedCurrentMode, rc);
            if (run.aborted()) return;
        }
    } while (rc != 0 && !cancelled);

    (void)acknowledge(run, kNote);
}

void returnToNormal(const MethodInputs& in) {
    MethodRun run(in, {{"disp_string1", kDisplaySize}});
    run.integer("slen1", kDisplaySize);
    (void)acknowledge(run, kNote);
}

} // namespace dd
