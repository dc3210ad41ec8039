/*
 * Runs loop_test and its two abort methods, return_to_normal and leave_fixed_current_mode, on a
 * declared bench. Builtins are played from a JSON script of user answers and device replies, and
 * the tests check the transcript of builtin calls the methods leave. LoopRun ties the parts
 * together: its constructor may first take a declaration away through addWithout, then installs a
 * ScriptedBuiltins that writes dialogs to its display stream, and execute hands a method to the
 * server. Tests compare either the full transcript, with its dictionary look-ups, local lists and
 * abort checks, or only the filtered steps.
 */
#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/item_kind.h"
#include "support.h"
#include "workbench/builtins/scripted_builtins.h"
#include "workbench/menu_objects.h"
#include "workbench/variable_objects.h"

namespace {

using testing_support::DeclaredBench;
using Lines = std::vector<std::string>;

// Owns one bench and its scripted service for a single run, so each case builds a fresh LoopRun
// and no answers or replies carry over from another case.
struct LoopRun {
    DeclaredBench t;
    std::ostringstream display; // the dialogs as the user sees them
    std::shared_ptr<wb::ScriptedBuiltins> service;

    // The withdrawal, if any, is added before the service is made and set as the bench's builtins,
    // so the method runs against a bench that already lacks it; the dialogs go to display.
    explicit LoopRun(const std::string& script, const std::optional<wb::Without>& without = std::nullopt) {
        if (without) t.bench.addWithout(*without);
        service = std::make_shared<wb::ScriptedBuiltins>(t.bench, wb::parseScript(script), &display);
        t.bench.setBuiltins(service);
    }
    // Looks the method up among the bench's items and runs its body through the server, passing
    // inAbort through; the last test sets it to run leave_fixed_current_mode on its own.
    void execute(const std::string& method, bool inAbort = false) {
        auto obj = t.bench.find<wb::MethodObject>(method, dd::kMethod);
        t.bench.server().ExecuteMethodBody(t.bench.kernel(), t.bench.model(), method, obj, inAbort);
    }
    // Serializes each transcript entry to its JSON text, so entries compare directly with the
    // literal lines the tests expect.
    Lines transcript() const {
        Lines lines;
        for (const auto& line : service->transcript()) lines.push_back(line.dump());
        return lines;
    }
    // The dialogs, assignments, sends and abort-list changes, without the
    // texts' look-ups, the locals and the abort checks.
    Lines steps() const {
        Lines kept;
        for (const auto& line : transcript())
            if (line.find("DictionaryText") == std::string::npos && line.find("SetLocals") == std::string::npos &&
                line.find("AbortRequested") == std::string::npos)
                kept.push_back(line);
        return kept;
    }
    // Ids count from one over all of the bench's items, not only variables: a variable at index 4
    // gets id 5. A result of 0 means no variable has that name.
    std::int32_t idOf(const std::string& variable) {
        const auto& items = t.bench.items().items();
        for (std::size_t i = 0; i < items.size(); ++i)
            if (auto v = std::dynamic_pointer_cast<wb::VariableObject>(items[i]); v && v->name() == variable)
                return static_cast<std::int32_t>(i + 1);
        return 0;
    }
};

// Each text is the many-language string the dictionary look-up receives, with the languages set
// apart by bars and a code; the dialogs show only the first segment.
const std::string kWarning =
    "WARN-Loop should be removed from automatic control|fr|ATTENTION- Sortir la boucle du mode automatique"
    "|de|WARNUNG-Automat. Steuerg. sollte abgeschaltet werd|kt|.b.WARN .e.ru-puno o-tokonntoro-ruwo "
    "kaizyositekudasai";
const std::string kPrompt = "Choose analog output level|fr|Choisir le niveau de sortie analogique"
                            "|de|Wert Analogausgang wählen|kt|anarogusyuturyoku reberuwo senntakusitekudasai";
const std::string kOptions =
    "4mA;20mA;Other;End|fr|4mA;20mA;Autre;Fin|de|4mA;20mA;Anderer Wert;Ende|kt|4.b.mA;20mA;.e.sonota;syuuryou";
const std::string kFixed = "Fld dev output is fixed at %0 mA|fr|La sortie de l'instrument est fixée à %0 mA"
                           "|de|Ausgang Feldgerät fest auf %0 mA|kt|fwi-rudodebaisuno syuturyokuwo %0 "
                           ".b.mA.e.ni koteisiteimasu";
const std::string kReturning = "Returning fld dev to original output|fr|Rétablissement signal de sortie originel"
                               "|de|Feldgerät zurück zu Original Ausgang|kt|fwi-rudodebaisuwo motono "
                               "syuturyokuni modosimasu";
const std::string kNote = "NOTE-Loop may be returned to automatic control|fr|NOTA- La boucle peut être remise "
                          "en mode automatique|de|HINWEIS- Autom. Steuerg ev. wieder einschalten"
                          "|kt|.b.NOTE - .e.ru-puwo o-tokonntoro-runi modositekudasai";

// The locals loop_test hands to the service before each text it evaluates; kLeaveLocals belongs to
// leave_fixed_current_mode, and kNoteLocals to the closing reminder.
const std::string kLoopLocals =
    R"(["Builtins.SetLocals",["status","choice","var_id","use_abort_method","disp_string1","disp_string2","slen1","slen2"]])";
const std::string kLeaveLocals = R"(["Builtins.SetLocals",["status","var_id","disp_string1","slen1"]])";
const std::string kNoteLocals = R"(["Builtins.SetLocals",["disp_string1","slen1"]])";

// Builds the expected look-up line: the full text, then its part before the first bar. For
// "A|fr|B" this gives ["Builtins.DictionaryText","A|fr|B","A"]. Without a bar, find returns npos
// and substr keeps the whole text.
std::string dictionary(const std::string& text) {
    return R"(["Builtins.DictionaryText",")" + text + R"(",")" + text.substr(0, text.find('|')) + R"("])";
}
// The line an abort check leaves, carrying whether an abort was requested at that point.
std::string checked(bool requested) {
    return std::string(R"(["Builtins.AbortRequested",)") + (requested ? "true" : "false") + "]";
}

// A cancelled warning leaves an Acknowledge line ending in 1, where an OK ends in 0. The next
// abort check then answers true, and the abort list is read twice while still empty.
TEST(LoopTest, CancellingTheFirstWarningEndsBeforeAnyAbortMethodIsRegistered) {
    LoopRun run(R"({"answers": [{"cancel": true}]})");
    run.execute("loop_test");
    EXPECT_EQ(run.transcript(),
              (Lines{dictionary(kWarning), kLoopLocals,
                     R"(["Builtins.Acknowledge","WARN-Loop should be removed from automatic control",[],1])",
                     checked(true), R"(["Builtins.AbortMethods",[]])", R"(["Builtins.AbortMethods",[]])"}));
}

// Choice 3 is the fourth option, End, which raises ProcessAbort. The return_to_normal registered
// earlier then runs and shows the note. The four masks are set before the first choice is offered.
TEST(LoopTest, EndInTheFirstPassRunsOnlyReturnToNormal) {
    LoopRun run(R"({"answers": [{"ok": true}, {"choice": 3}, {"ok": true}]})");
    run.execute("loop_test");
    EXPECT_EQ(run.steps(),
              (Lines{
                  R"(["Builtins.Acknowledge","WARN-Loop should be removed from automatic control",[],0])",
                  R"(["Builtins.AddAbortMethod","return_to_normal",0])",
                  R"(["Builtins.SetResponseCodeMask",0])",
                  R"(["Builtins.SetDeviceStatusMask",255,0])",
                  R"(["Builtins.SetDeviceStatusMask2",255,0])",
                  R"(["Builtins.SetResponseCodeMask2",0])",
                  R"(["Builtins.SelectFromList","Choose analog output level",[],"4mA;20mA;Other;End",3])",
                  R"(["Builtins.ProcessAbort"])",
                  R"(["Builtins.AbortMethods",["return_to_normal"]])",
                  R"(["Builtins.Acknowledge","NOTE-Loop may be returned to automatic control",[],0])",
                  R"(["Builtins.AbortMethods",["return_to_normal"]])",
              }));
    // The reminder hands over only its own locals.
    const Lines all = run.transcript();
    // all.end()-5 up to all.end()-1 picks the four lines of the note's dialog and leaves out the
    // final AbortMethods line.
    EXPECT_EQ(Lines(all.end() - 5, all.end() - 1),
              (Lines{dictionary(kNote), kNoteLocals,
                     R"(["Builtins.Acknowledge","NOTE-Loop may be returned to automatic control",[],0])",
                     checked(true)}));
}

// Replies are used by the sends in order: rc 0 for the 20 mA write, then rc 7 and rc 0 for the two
// sends of leave_fixed_current_mode. The answers are OK, 20mA, OK on the fixed message, End, then
// OKs for the abort method's dialogs.
TEST(LoopTest, TwentyMilliampsThenEndLeavesFixedCurrentModeUntilTheDeviceAgrees) {
    LoopRun run(R"({"answers": [{"ok": true}, {"choice": 1}, {"ok": true}, {"choice": 3},
                                {"ok": true}, {"ok": true}, {"ok": true}],
                    "replies": [{"rc": 0}, {"rc": 7}, {"rc": 0}]})");
    run.execute("loop_test");
    // The id that the ItemIdOf line should carry, taken from the bench in the same way; "0" would
    // mean the variable is missing.
    const std::string id = std::to_string(run.idOf("meas_analog_value"));
    ASSERT_NE(id, "0");
    // These three lines come before every offer of the choice: the prompt's look-up, the options'
    // look-up, then the locals.
    const Lines choose = {dictionary(kPrompt), dictionary(kOptions), kLoopLocals};
    Lines expected = {dictionary(kWarning), kLoopLocals,
                      R"(["Builtins.Acknowledge","WARN-Loop should be removed from automatic control",[],0])",
                      checked(false),
                      R"(["Builtins.AddAbortMethod","return_to_normal",0])",
                      R"(["Builtins.SetResponseCodeMask",0])",
                      R"(["Builtins.SetDeviceStatusMask",255,0])",
                      R"(["Builtins.SetDeviceStatusMask2",255,0])",
                      R"(["Builtins.SetResponseCodeMask2",0])"};
    expected.insert(expected.end(), choose.begin(), choose.end());
    // Once the 20 mA send is answered with rc 0, return_to_normal is swapped for
    // leave_fixed_current_mode in the abort list, before the fixed message is shown.
    expected.insert(expected.end(), {
        R"(["Builtins.SelectFromList","Choose analog output level",[],"4mA;20mA;Other;End",1])", checked(false),
        R"(["Builtins.AssignFloat","meas_analog_value",20.0,0])",
        R"(["Builtins.SendCommand",40,[0,0,0],0])", checked(false),
        R"(["Builtins.RemoveAbortMethod","return_to_normal",0])",
        R"(["Builtins.AddAbortMethod","leave_fixed_current_mode",0])",
        R"(["Builtins.ItemIdOf","meas_analog_value",)" + id + "]", checked(false),
        dictionary(kFixed), kLoopLocals,
        R"(["Builtins.Acknowledge","Fld dev output is fixed at %0 mA",[)" + id + "],0]", checked(false)});
    expected.insert(expected.end(), choose.begin(), choose.end());
    // After End, every abort check answers true. leave_fixed_current_mode shows the status of the
    // rc 7 reply, waits again and repeats the send, and stops repeating at the rc 0 reply.
    expected.insert(expected.end(), {
        R"(["Builtins.SelectFromList","Choose analog output level",[],"4mA;20mA;Other;End",3])", checked(false),
        R"(["Builtins.ProcessAbort"])", checked(true),
        R"(["Builtins.AbortMethods",["leave_fixed_current_mode"]])",
        // The abort method, running to its end whatever it is told.
        R"(["Builtins.AssignFloat","meas_analog_value",0.0,0])",
        R"(["Builtins.SetResponseCodeMask",0])",
        R"(["Builtins.SetResponseCodeMask2",0])",
        R"(["Builtins.SetDeviceStatusMask",255,0])",
        R"(["Builtins.SetDeviceStatusMask2",255,0])",
        dictionary(kReturning), kLeaveLocals,
        R"(["Builtins.DelayWithMessage",3,"Returning fld dev to original output",[],0])", checked(true),
        R"(["Builtins.SendCommand",40,[7,0,0],0])", checked(true),
        R"(["Builtins.DisplayResponseStatus",40,7,0])", checked(true),
        dictionary(kReturning), kLeaveLocals,
        R"(["Builtins.DelayWithMessage",3,"Returning fld dev to original output",[],0])", checked(true),
        R"(["Builtins.SendCommand",40,[0,0,0],0])", checked(true),
        dictionary(kNote), kLeaveLocals,
        R"(["Builtins.Acknowledge","NOTE-Loop may be returned to automatic control",[],0])", checked(true),
        R"(["Builtins.AbortMethods",["leave_fixed_current_mode"]])"});
    EXPECT_EQ(run.transcript(), expected);
}

// Each case picks 20mA, 4mA, or Other with 12.5 entered at the "Output" prompt. The message shown
// puts that value in place of %0, while the variable keeps the 7.5 it held before the run.
TEST(LoopTest, TheFixedMessageShowsTheValueJustWrittenOrEnteredAndNothingIsSaved) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"choice": 1})", "Fld dev output is fixed at 20.0 mA\n"},
        {R"({"choice": 0})", "Fld dev output is fixed at 4.0 mA\n"},
        {R"({"choice": 2}, {"value": 12.5})", "Output\nFld dev output is fixed at 12.5 mA\n"},
    };
    for (const auto& [answers, shown] : cases) {
        SCOPED_TRACE(answers);
        // Fixed, then End: leave_fixed_current_mode runs to its note.
        LoopRun run(std::string(R"({"answers": [{"ok": true}, )") + answers +
                    R"(, {"ok": true}, {"choice": 3}, {"ok": true}, {"ok": true}]})");
        // Set before the run, so the final check can tell whether any of the method's assignments
        // stayed on the bench.
        run.t.bench.setValue("meas_analog_value", 7.5);
        run.execute("loop_test");
        EXPECT_NE(run.display.str().find(shown), std::string::npos) << run.display.str();
        EXPECT_EQ(run.t.bench.find<wb::VariableObject>("meas_analog_value", dd::kVariable)->currentValue,
                  host::Variant(7.5));
    }
}

TEST(LoopTest, OutOfRangeGoesOnAndOtherResponseCodesEndTheTest) {
    // Code 3 in the first pass is shown and the choice offered again; code 7
    // is shown, then the error for two seconds, then the abort method runs.
    LoopRun run(R"({"answers": [{"ok": true}, {"choice": 0}, {"choice": 2}, {"value": 12.5},
                                {"ok": true}, {"ok": true}],
                    "replies": [{"rc": 3}, {"rc": 7}]})");
    run.execute("loop_test");
    const Lines steps = run.steps();
    ASSERT_GE(steps.size(), 6u);
    // The first six steps are the warning, the abort method's registration and the four masks,
    // already covered above; the comparison starts at the seventh step, the first choice.
    EXPECT_EQ(Lines(steps.begin() + 6, steps.end()),
              (Lines{
                  R"(["Builtins.SelectFromList","Choose analog output level",[],"4mA;20mA;Other;End",0])",
                  R"(["Builtins.AssignFloat","meas_analog_value",4.0,0])",
                  R"(["Builtins.SendCommand",40,[3,0,0],0])",
                  R"(["Builtins.DisplayResponseStatus",40,3,0])",
                  R"(["Builtins.SelectFromList","Choose analog output level",[],"4mA;20mA;Other;End",2])",
                  R"(["Builtins.GetDeviceVariableValue","Output",[],"meas_analog_value",0])",
                  R"(["Builtins.SendCommand",40,[7,0,0],0])",
                  R"(["Builtins.DisplayResponseStatus",40,7,0])",
                  R"(["Builtins.DelayWithMessage",2,"Aborting method due to last error",[],0])",
                  R"(["Builtins.ProcessAbort"])",
                  R"(["Builtins.AbortMethods",["return_to_normal"]])",
                  R"(["Builtins.Acknowledge","NOTE-Loop may be returned to automatic control",[],0])",
                  R"(["Builtins.AbortMethods",["return_to_normal"]])",
              }));
}

// Each case takes a declaration away with addWithout, and the method's reference to the analog
// value then fails. All three cases expect the same names handed to the service. The first case
// traces nothing. The other two trace five sites each, with a message that depends on what the
// reference evaluated to.
TEST(LoopTest, AFailedReferenceHandsNothingToTheServiceAndIsTracedAtEachSite) {
    const std::string cmn = "00\\\\03\\\\0702\\\\CMN7_2:";
    const std::string collections = ": reference must evaluate to collections";
    const std::string nothing = ": reference evaluates to Nothing";
    struct Case {
        wb::Without without;
        Lines trace;
    };
    // The second and third cases list the same five sites; only the second number and the message
    // differ between them.
    const Case cases[] = {
        {{"dynamic_variables", 1, "", std::nullopt}, {}},
        {{"dynamic_variables", 1, "", dd::kVariable},
         {cmn + "  64, 79" + collections, cmn + "  68, 79" + collections, cmn + "  73,103" + collections,
          cmn + " 107, 84" + collections, cmn + " 435, 63" + collections}},
        {{"meas_var", std::nullopt, "ANALOG_VALUE", std::nullopt},
         {cmn + "  64, 85" + nothing, cmn + "  68, 85" + nothing, cmn + "  73,109" + nothing,
          cmn + " 107, 90" + nothing, cmn + " 435, 69" + nothing}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.without.container);
        // 4 mA and 20 mA out of range, then an entered value that fixes the
        // current; the fixed text cannot name the output, so the test ends.
        LoopRun run(R"({"answers": [{"ok": true}, {"choice": 0}, {"choice": 1}, {"choice": 2}, {"value": 12.5},
                                    {"ok": true}, {"ok": true}],
                        "replies": [{"rc": 4}, {"rc": 3}, {"rc": 0}, {"rc": 0}]})",
                    c.without);
        // rc 4 and rc 3 answer the 4 mA and 20 mA sends. rc 0 answers the send of the entered
        // 12.5, and the second rc 0 answers the abort method's send.
        run.execute("loop_test");
        Lines named;
        // "!Nothing!" stands in each line where the variable's name would be, and these lines end
        // in 1 where the successful runs above end in 0.
        for (const auto& line : run.steps())
            if (line.find("!Nothing!") != std::string::npos) named.push_back(line);
        EXPECT_EQ(named, (Lines{
                             R"(["Builtins.AssignFloat","!Nothing!",4.0,1])",
                             R"(["Builtins.AssignFloat","!Nothing!",20.0,1])",
                             R"(["Builtins.GetDeviceVariableValue","Output",[],"!Nothing!",1])",
                             R"(["Builtins.ItemIdOf","!Nothing!",0])",
                             R"(["Builtins.AssignFloat","!Nothing!",0.0,1])",
                         }));
        // Showing a response code has the host evaluate the commands, whose
        // own checks trace too; only the method's messages matter here.
        Lines traced;
        // rfind with position 0 only matches at the start of a line, so this keeps just the trace
        // lines that begin with cmn.
        for (const auto& line : run.t.bench.trace())
            if (line.rfind(cmn, 0) == 0) traced.push_back(line);
        EXPECT_EQ(traced, c.trace);
        // The test went on to its abort method and its end.
        EXPECT_EQ(run.steps().back(), R"(["Builtins.AbortMethods",["leave_fixed_current_mode"]])");
    }
}

// Runs the abort method on its own with inAbort set and no scripted answers. Although a second rc
// 7 is ready, the test expects command 40 to be sent only once, and the closing note to be
// acknowledged with a trailing 1.
TEST(LeaveFixedCurrentMode, ACancelledWaitStopsRepeatingForARefusingDevice) {
    LoopRun run(R"({"replies": [{"rc": 7}, {"rc": 7}]})");
    run.execute("leave_fixed_current_mode", true);
    const Lines steps = run.steps();
    EXPECT_EQ(std::count(steps.begin(), steps.end(), R"(["Builtins.SendCommand",40,[7,0,0],0])"), 1);
    EXPECT_EQ(steps.back(), R"(["Builtins.Acknowledge","NOTE-Loop may be returned to automatic control",[],1])");
}

} // namespace
