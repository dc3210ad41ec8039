/*
 * Runs method bodies through ExecuteMethodBody with a ScriptedBuiltins service that answers
 * dialogs and device replies from a JSON script, and drives the ddhost command-line tool built on
 * it. ScriptedRun ties a fresh DeclaredBench to a service installed as its builtins. Each execute
 * clears the recorder first, so calls() shows that run only, while transcript() returns the
 * service's own log as compact JSON lines. The tests cover the abort protocol, the transactions
 * and writes of particular methods, script parsing and staged assignments in the service, and
 * ddhost exit statuses, error messages, transcript file handling and the masking of access codes.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "common/access_codes.h"
#include "common/item_kind.h"
#include "items/methods/methods.h"
#include "support.h"
#include "tools/ddhost/cli.h"
#include "workbench/builtins/scripted_builtins.h"
#include "workbench/menu_objects.h"
#include "workbench/variable_objects.h"

namespace {

using testing_support::DeclaredBench;
using testing_support::Json;
using Lines = std::vector<std::string>;

// A declared store whose method runs are answered by a scripted service.
struct ScriptedRun {
    // The bench is fully constructed before the constructor body builds the service from it.
    DeclaredBench t;
    std::shared_ptr<wb::ScriptedBuiltins> service;

    // The default empty script gives no answers and no replies; the abort tests show that the
    // first entry dialog is then cancelled.
    explicit ScriptedRun(const std::string& script = "{}") {
        service = std::make_shared<wb::ScriptedBuiltins>(t.bench, wb::parseScript(script));
        t.bench.setBuiltins(service);
    }
    void set(const std::string& variable, host::Variant value) { t.bench.setValue(variable, std::move(value)); }
    // Reads the bench's stored value, which changes only after the service's SaveValues, not when
    // the run assigns.
    host::Variant value(const std::string& variable) {
        return t.bench.find<wb::VariableObject>(variable, dd::kVariable)->currentValue;
    }
    void execute(const std::string& method, bool inAbort = false) {
        auto obj = t.bench.find<wb::MethodObject>(method, dd::kMethod);
        t.bench.recorder().clear();
        // inAbort is passed straight to the server; AnAbortMethodRunsToItsEndAndNeverRunsTheList
        // shows its effect.
        t.bench.server().ExecuteMethodBody(t.bench.kernel(), t.bench.model(), method, obj, inAbort);
    }
    Lines transcript() const {
        Lines lines;
        // Each entry is dumped as compact JSON so it can be compared with the raw-string lines in
        // the tests.
        for (const auto& line : service->transcript()) lines.push_back(line.dump());
        return lines;
    }
    // The recorded host calls whose operation starts with one of the prefixes.
    Lines calls(std::initializer_list<std::string_view> prefixes) {
        Lines kept;
        for (const auto& line : t.calls())
            for (auto prefix : prefixes)
                if (line.rfind("[\"" + std::string(prefix), 0) == 0) kept.push_back(line);
        return kept;
    }
};

using testing_support::filtered;

// --- The abort protocol ---------------------------------------------------

TEST(AbortProtocol, AnAbortWithAnEmptyListEndsTheMethodAtOnce) {
    ScriptedRun run; // no answers: the entry is cancelled
    run.execute("meth_access_device");
    const Lines transcript = run.transcript();
    ASSERT_GE(transcript.size(), 3u);
    // The run ends by reporting the abort request and asking twice for the abort-method list,
    // which is empty both times.
    EXPECT_EQ(Lines(transcript.end() - 3, transcript.end()),
              (Lines{R"(["Builtins.AbortRequested",true])", R"(["Builtins.AbortMethods",[]])",
                     R"(["Builtins.AbortMethods",[]])"}));
    EXPECT_TRUE(filtered(transcript, "Acknowledge").empty());
    // With an empty list, no method is looked up or found.
    EXPECT_TRUE(run.calls({"Kernel.FindMethod", "ItemList.Find"}).empty());
}

TEST(AbortProtocol, AnAbortMethodRunsToItsEndAndNeverRunsTheList) {
    ScriptedRun run;
    run.service->AddAbortMethod("meth_protect_device");
    // Running with inAbort set, the registered abort method never runs. The method itself
    // continues: it reads the abort request twice and shows the wrong-code message.
    run.execute("meth_access_device", true);
    const Lines transcript = run.transcript();
    // Both dialogs are cancelled; the wrong-code message still comes after the entry.
    EXPECT_EQ(filtered(transcript, "Acknowledge"),
              Lines{R"(["Builtins.Acknowledge","Wrong access code!|de|Falscher Zugangscode!",[],1])"});
    EXPECT_EQ(filtered(transcript, "AbortRequested").size(), 2u);
    EXPECT_TRUE(filtered(transcript, "AbortMethods").empty());
    EXPECT_TRUE(filtered(transcript, "SendTransactionWithStatus").empty());
}

TEST(AbortProtocol, AbortMethodsRunInOrderWithInAbortThenAreLookedUpAgain) {
    ScriptedRun run(R"({"answers": [{"cancel": true}]})");
    run.service->AddAbortMethod("meth_protect_device");
    run.service->AddAbortMethod("meth_manu_mode_SAT");
    run.execute("meth_access_device");
    // The first list query runs each abort method in turn. Each is resolved through the item list,
    // its name is read, builtins are opened for it, and then its own transaction is sent. The
    // second query only looks each method up again through Kernel.FindMethod, by position from 1.
    EXPECT_EQ(run.calls({"Builtins.AbortMethods", "ItemRefList", "ComponentModel.Items", "ItemList.Find",
                         "ItemAttrs.AsMethod", "ItemRef.Name", "ComponentModel.Builtins",
                         "Builtins.Send", "Kernel.FindMethod"}),
              (Lines{
                  R"(["ComponentModel.Builtins","<MethodAttrs>","meth_access_device"])",
                  R"(["Builtins.AbortMethods"])",
                  R"(["ItemRefList.Count"])",
                  R"(["ItemRefList.Item",1])",
                  R"(["ComponentModel.Items"])",
                  R"(["ItemList.Find",["meth_protect_device",4]])",
                  R"(["ItemAttrs.AsMethod"])",
                  R"(["ItemRef.Name"])",
                  R"(["ComponentModel.Builtins","<MethodAttrs>","meth_protect_device"])",
                  R"(["Builtins.SendTransactionWithStatus",145,1,"<CharArray>"])",
                  R"(["ItemRefList.Item",2])",
                  R"(["ComponentModel.Items"])",
                  R"(["ItemList.Find",["meth_manu_mode_SAT",4]])",
                  R"(["ItemAttrs.AsMethod"])",
                  R"(["ItemRef.Name"])",
                  R"(["ComponentModel.Builtins","<MethodAttrs>","meth_manu_mode_SAT"])",
                  R"(["Builtins.SendTransaction",145,4866])",
                  R"(["Builtins.AbortMethods"])",
                  R"(["ItemRefList.Count"])",
                  R"(["ItemRefList.Item",1])",
                  R"(["Kernel.FindMethod",["meth_protect_device",4]])",
                  R"(["ItemRefList.Item",2])",
                  R"(["Kernel.FindMethod",["meth_manu_mode_SAT",4]])",
              }));
    // The abort methods saw the request and went on to their ends.
    EXPECT_EQ(filtered(run.transcript(), "AbortRequested"),
              Lines(3, R"(["Builtins.AbortRequested",true])"));
}

TEST(AbortProtocol, AnUnknownNameRunsNothing) {
    ScriptedRun run;
    run.execute("no_such_method");
    // An unknown method makes no host call, not even to open builtins.
    EXPECT_TRUE(run.t.calls().empty());
}

// --- Mode, unit and send-action methods -------------------------------------

TEST(ModeMethods, EachSendsItsModeTransactionAndChecks) {
    const std::pair<const char*, int> cases[] = {
        {"meth_manu_mode_mgl", 4865}, {"meth_manu_mode_SAT", 4866}, {"meth_manu_mode_pressure", 4867}};
    for (const auto& [method, transaction] : cases) {
        ScriptedRun run;
        run.set("manu_mode", std::int32_t{1});
        run.execute(method);
        // Each mode method sends its own transaction number and then checks for an abort request,
        // with no other service call.
        EXPECT_EQ(run.transcript(),
                  (Lines{R"(["Builtins.SendTransaction",145,)" + std::to_string(transaction) + ",0]",
                         R"(["Builtins.AbortRequested",false])"}))
            << method;
        // The mode variable stays at 1, so these methods write nothing back.
        EXPECT_EQ(run.value("manu_mode"), host::Variant(std::int32_t{1})) << method;
    }
}

TEST(UpdateMeasValueUnits, ReadsTheModeAnewForEachTest) {
    ScriptedRun run;
    run.set("manu_mode", std::int32_t{1});
    run.set("manu_meas_value_unit", std::int32_t{2});
    run.execute("update_meas_value_units");
    // manu_mode is read again before each of the three mode tests rather than kept. With mode 1
    // only the second test writes, putting 242, before the transaction, the abort check and the
    // save.
    EXPECT_EQ(run.transcript(), (Lines{
                                    R"(["Builtins.IntegerValue","manu_mode",1])",
                                    R"(["Builtins.IntegerValue","manu_mode",1])",
                                    R"(["Builtins.PutInteger","meas_value_units",242,0])",
                                    R"(["Builtins.IntegerValue","manu_mode",1])",
                                    R"(["Builtins.SendTransaction",144,262,0])",
                                    R"(["Builtins.AbortRequested",false])",
                                    R"(["Builtins.SaveValues"])",
                                }));
    // The write reached the bench because SaveValues ran.
    EXPECT_EQ(run.value("meas_value_units"), host::Variant(std::int32_t{242}));
}

TEST(UpdateMeasValueUnits, UnitFollowsModeAndConcentrationUnit) {
    struct Case {
        int mode, unit;
        std::optional<int> written;
    };
    // Mode 0 maps units 0, 1 and 2 to 240, 206 and 213, and unit 3 writes nothing. Mode 1 writes
    // 242 and mode 2 writes 241, while modes 3 and -1 write nothing.
    const Case cases[] = {{0, 0, 240}, {0, 1, 206}, {0, 2, 213}, {0, 3, std::nullopt},
                          {1, 0, 242}, {2, 1, 241}, {3, 0, std::nullopt}, {-1, 0, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " unit " + std::to_string(c.unit));
        ScriptedRun run;
        run.set("manu_mode", std::int32_t{c.mode});
        run.set("manu_meas_value_unit", std::int32_t{c.unit});
        run.set("meas_value_units", std::int32_t{7});
        run.execute("update_meas_value_units");
        const Lines transcript = run.transcript();
        EXPECT_EQ(filtered(transcript, "PutInteger"),
                  c.written ? Lines{R"(["Builtins.PutInteger","meas_value_units",)" +
                                    std::to_string(*c.written) + ",0]"}
                            : Lines{});
        ASSERT_GE(transcript.size(), 3u);
        // Every run ends with the same transaction, abort check and save, whether or not a unit
        // was written.
        EXPECT_EQ(Lines(transcript.end() - 3, transcript.end()),
                  (Lines{R"(["Builtins.SendTransaction",144,262,0])", R"(["Builtins.AbortRequested",false])",
                         R"(["Builtins.SaveValues"])"}));
        // When nothing is written, the preset 7 survives.
        EXPECT_EQ(run.value("meas_value_units"), host::Variant(std::int32_t{c.written.value_or(7)}));
    }
}

TEST(UpdateMeasValueUnits, AnAbortedReadBackSavesNothing) {
    // A device that does not answer, with the no-device condition masked on.
    ScriptedRun run(R"({"replies": [{"silent": true}]})");
    // Setting the no-device mask on makes the silent reply a status of -3 that takes the run into
    // its abort methods.
    run.service->SetNoDeviceMask(1);
    run.set("manu_mode", std::int32_t{2});
    run.set("meas_value_units", std::int32_t{7});
    run.execute("update_meas_value_units");
    const Lines transcript = run.transcript();
    EXPECT_EQ(filtered(transcript, "SendTransaction"), Lines{R"(["Builtins.SendTransaction",144,262,-3])"});
    // The abort-method list is queried twice, no save happens, and meas_value_units keeps its
    // preset 7.
    EXPECT_EQ(filtered(transcript, "AbortMethods").size(), 2u);
    EXPECT_TRUE(filtered(transcript, "SaveValues").empty());
    EXPECT_EQ(run.value("meas_value_units"), host::Variant(std::int32_t{7}));
}

TEST(CopyUnitMinSec, MirrorsSecondsAndMinutesAndAlwaysSaves) {
    // Delay unit 0 assigns code 51 and 1 assigns 50; any other value assigns nothing, and
    // SaveValues runs in every case.
    const std::pair<int, std::optional<int>> cases[] = {{0, 51}, {1, 50}, {2, std::nullopt}, {-1, std::nullopt}};
    for (const auto& [delayUnit, code] : cases) {
        SCOPED_TRACE("manu_alarm_delay_unit " + std::to_string(delayUnit));
        ScriptedRun run;
        run.set("manu_alarm_delay_unit", std::int32_t{delayUnit});
        run.set("unit_min_sec", std::int32_t{9});
        run.execute("copy_unit_min_sec");
        Lines expected{R"(["Builtins.IntegerValue","manu_alarm_delay_unit",)" + std::to_string(delayUnit) + "]"};
        if (code) expected.push_back(R"(["Builtins.AssignCode","unit_min_sec",)" + std::to_string(*code) + ",0]");
        expected.push_back(R"(["Builtins.SaveValues"])");
        EXPECT_EQ(run.transcript(), expected);
        // value_or(9) expects the preset value wherever no code is assigned.
        EXPECT_EQ(run.value("unit_min_sec"), host::Variant(std::int32_t{code.value_or(9)}));
    }
}

TEST(SendActions, OnlyOpenTheServiceSendingAndShowingNothing) {
    std::size_t count = 0;
    for (const dd::MethodDef* def : dd::methodTable().entries()) {
        const std::string name(def->name);
        if (name.rfind("send_manu_", 0) != 0) continue;
        ++count;
        ScriptedRun run;
        run.execute(name);
        // A send action shows nothing and sends nothing; it only opens builtins and queries the
        // extension.
        EXPECT_TRUE(run.transcript().empty()) << name;
        EXPECT_EQ(run.t.calls(), (Lines{R"(["ComponentModel.Builtins","<MethodAttrs>",")" + name + "\"]",
                                        R"(["Builtins.QueryBuiltinsExtension"])"}))
            << name;
    }
    EXPECT_EQ(count, 23u);
}

// --- The scripted service ---------------------------------------------------

TEST(ScriptedService, TheRunSeesItsAssignmentsWhichWaitForSaveValues) {
    ScriptedRun run;
    run.set("unit_min_sec", std::int32_t{9});
    // AssignCode returns 0 and stages 50, which the service's own reads see at once.
    EXPECT_EQ(run.service->AssignCode("unit_min_sec", 50), 0);
    EXPECT_EQ(run.service->IntegerValue("unit_min_sec"), 50);
    EXPECT_EQ(run.service->AssignFromVariable("unit_min", "unit_min_sec"), 0);
    EXPECT_EQ(run.service->NumericValue("unit_min"), 50.0);
    // The bench still holds 9 until SaveValues.
    EXPECT_EQ(run.value("unit_min_sec"), host::Variant(std::int32_t{9}));
    run.service->SaveValues();
    EXPECT_EQ(run.value("unit_min_sec"), host::Variant(std::int32_t{50}));
    // Reading an undeclared variable throws host::Error instead of returning a default.
    EXPECT_THROW(run.service->IntegerValue("no_such_variable"), host::Error);

    // A new run forgets what the last one left unsaved.
    run.service->AssignCode("unit_min_sec", 51);
    run.service->beginRun();
    // beginRun drops the unsaved 51 and falls back to the saved 50.
    EXPECT_EQ(run.service->IntegerValue("unit_min_sec"), 50);
}

TEST(ScriptedService, MalformedScriptsAreRejectedWithTheirPlace) {
    // Each pair is a malformed script and a text that must appear in the UsageError message,
    // naming where the error sits: the top level, an indexed answer or reply, a parse failure, the
    // nesting limit, a repeated key or an unknown key.
    const std::pair<std::string, std::string> cases[] = {
        {"[1]", "top level"},
        {R"({"answers": [{"ok": true, "cancel": true}]})", "answers[0]"},
        {R"({"answers": [{}, {"yes": 1}]})", "answers[0]"},
        {R"({"replies": [{"rc": 0}, {"rc": 300}]})", "replies[1]"},
        {R"({"replies": [{"silent": true, "rc": 0}]})", "replies[0]"},
        {R"({"reply": []})", "top level"},
        {"{", "not JSON"},
        // Numbers beyond a double, integers beyond 64 bits, nesting without end, keys given twice.
        {R"({"zz": 1e400})", "not JSON: number overflow parsing '1e400'"},
        {R"({"answers": [{"value": 1e400}]})", "not JSON"},
        {R"({"answers": [{"value": -2.5e-400}]})", "not JSON: number underflow parsing '-2.5e-400'"},
        {R"({"replies": [{"rc": 18446744073709551615}]})", "replies[0]: \"rc\" must be an integer from 0 to 255"},
        {R"({"answers": [{"choice": 18446744073709551616}]})", "answers[0]: \"choice\" must be an integer from 0"},
        {std::string(100000, '[') + std::string(100000, ']'), "nested deeper than 16 levels"},
        {R"({"answers": [{"value": )" + std::string(20, '[') + "1" + std::string(20, ']') + "}]}", "nested deeper"},
        {R"({"answers": [], "answers": []})", "the key \"answers\" comes twice in one object"},
        {R"({"replies": [{"rc": 0, "rc": 1}]})", "the key \"rc\" comes twice"},
        {R"({"answers": [{"value": 1, "value": 2}]})", "the key \"value\" comes twice"},
        {"{\"" + std::string(500, 'k') + "\": 1}", "unknown key \"" + std::string(80, 'k') + "...\""},
    };
    for (const auto& [script, place] : cases) {
        try {
            wb::parseScript(script);
            // Reaching this line means the script was accepted, so the case fails.
            ADD_FAILURE() << script.substr(0, 80);
        } catch (const wb::UsageError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(place), std::string::npos) << message;
            EXPECT_LT(message.size(), 200u) << message; // never the whole value
        }
    }
    // A value given twice in different objects is no repetition.
    EXPECT_EQ(wb::parseScript(R"({"answers": [{"value": 1}, {"value": 2}]})").answers.size(), 2u);
}

TEST(ScriptedService, IntegersAreReadExactlyAndMustFitTheirVariable) {
    // An integer that fits int32 stays an int32 Variant; any larger or smaller one is held as a
    // double.
    const auto script = wb::parseScript(R"({"answers": [{"value": 2147483647}, {"value": 2147483648},
                                                        {"value": 18446744073709551523}, {"value": -2147483649}]})");
    const std::vector<host::Variant> expected = {std::int32_t{2147483647}, 2147483648.0, 18446744073709551523.0,
                                                 -2147483649.0};
    ASSERT_EQ(script.answers.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(script.answers[i].value, expected[i]) << i;

    DeclaredBench t;
    // Reply values are checked against their variable when the service is built.
    // 18446744073709551523 and 256 are out of range, 1.5 is not whole, and tag does not take the
    // number, so each one throws UsageError.
    for (const char* values : {R"({"manu_altitude_range": 18446744073709551523})", R"({"manu_altitude_range": 256})",
                               R"({"manu_altitude_range": 1.5})", R"({"tag": 7})"}) {
        EXPECT_THROW(wb::ScriptedBuiltins(t.bench, wb::parseScript(R"({"replies": [{"values": )" +
                                                                   std::string(values) + "}]}")),
                     wb::UsageError)
            << values;
    }
}

// --- ddhost run -------------------------------------------------------------

using testing_support::ddhost;

std::string tempFile(const std::string& name, const std::string& content) {
    // Every call with the same name overwrites the same file in the temp directory.
    const auto path = std::filesystem::temp_directory_path() / ("method_runs_test_" + name);
    std::ofstream(path) << content;
    return path.string();
}

Lines linesOf(const std::string& path) {
    std::ifstream in(path);
    Lines lines;
    // A file that cannot be opened yields no lines.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(DdhostRun, ExitStatusTellsHowTheMethodEnded) {
    // Chooses 2 when the unlock code is 1, and 1 otherwise, so the answer is always wrong without
    // the test stating the code.
    const std::string wrongCode = std::to_string(dd::accessCodes().unlock == 1 ? 2 : 1);
    const auto script = tempFile("wrong.json", R"({"answers": [{"value": )" + wrongCode + R"(}, {"ok": true}]})");
    const auto transcript = std::filesystem::temp_directory_path() / "method_runs_test_transcript.jsonl";

    auto ran = ddhost({"run", "meth_access_device", "--script", script, "--transcript", transcript.string()});
    // A method that ends normally exits with 0, even after rejecting the code.
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out, "Please enter device access code!\nWrong access code!\n");
    std::ifstream in(transcript);
    std::string first;
    std::getline(in, first);
    // The first transcript line sets the response-code mask to 0.
    EXPECT_EQ(first, R"(["Builtins.SetResponseCodeMask",0])");

    // Without a script the entry is cancelled and the method ends through its abort methods.
    auto aborted = ddhost({"run", "meth_access_device"});
    // Without a script, the entry is cancelled and the status is 3; only the prompt is printed.
    EXPECT_EQ(aborted.status, 3) << aborted.err;
    EXPECT_EQ(aborted.out, "Please enter device access code!\n");

    auto plain = ddhost({"run", "update_meas_value_units", "--set", "manu_mode=1"});
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out, "");
}

TEST(DdhostRun, WithoutAScriptNoDeviceAnswers) {
    const auto transcript = tempFile("no_device.jsonl", "");
    auto ran = ddhost({"run", "update_meas_value_units", "--set", "manu_mode=1", "--transcript", transcript});
    EXPECT_EQ(ran.status, 0) << ran.err;
    // Without a script, each transaction gets -3 and the method still ends with status 0.
    EXPECT_EQ(filtered(linesOf(transcript), "SendTransaction"),
              Lines{R"(["Builtins.SendTransaction",144,262,-3])"});
}

std::string contentOf(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(DdhostRun, TranscriptsAreWholeOrAbsent) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / "method_runs_test_whole";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string transcript = (folder / "run.jsonl").string();
    const std::string script = (folder / "script.json").string();
    std::ofstream(script) << R"({"answers": [{"ok": true}]})";
    std::ofstream(transcript) << "earlier\n";

    // Bad input leaves the file as it was, and a script is never overwritten.
    const std::vector<std::string> bad[] = {
        {"run", "no_such_method", "--transcript", transcript},
        {"run", "meth_access_device", "--script", script, "--transcript", transcript}, // a misfit answer
        {"run", "copy_unit_min_sec", "--script", script, "--transcript", script},
        {"run", "copy_unit_min_sec", "--transcript", folder.string()},
        {"run", "copy_unit_min_sec", "--transcript", (folder / "none" / "run.jsonl").string()},
    };
    for (const auto& args : bad) {
        const auto ran = ddhost(args);
        EXPECT_EQ(ran.status, 2) << args.back();
        EXPECT_EQ(std::count(ran.err.begin(), ran.err.end(), '\n'), 1) << ran.err;
    }
    EXPECT_EQ(ddhost({"run", "copy_unit_min_sec", "--script", script, "--transcript", script}).err,
              "ddhost: --transcript '" + script + "' is the script; name another file\n");
    // Neither the old transcript nor the script was touched.
    EXPECT_EQ(contentOf(transcript), "earlier\n");
    EXPECT_EQ(contentOf(script), R"({"answers": [{"ok": true}]})");

    // A run that ends, normally or through its abort methods, replaces it whole.
    EXPECT_EQ(ddhost({"run", "copy_unit_min_sec", "--set", "manu_alarm_delay_unit=1", "--transcript", transcript}).status, 0);
    // The file holds only the new run, one JSON array per line, without the earlier line.
    EXPECT_EQ(contentOf(transcript), "[\"Builtins.IntegerValue\",\"manu_alarm_delay_unit\",1]\n"
                                     "[\"Builtins.AssignCode\",\"unit_min_sec\",50,0]\n[\"Builtins.SaveValues\"]\n");
    // A run that ends through its abort methods exits with 3 and also replaces the file.
    EXPECT_EQ(ddhost({"run", "meth_access_device", "--transcript", transcript}).status, 3);
    EXPECT_EQ(linesOf(transcript).back(), R"(["Builtins.AbortMethods",[]])");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"run.jsonl", "script.json"})) << "no temporary file remains";

    // A file that cannot be replaced is written directly, every write checked.
    if (fs::exists("/dev/full")) {
        // Writing into /dev/full exits with 1 and gives one message naming the file and the system
        // error.
        const auto full = ddhost({"run", "copy_unit_min_sec", "--transcript", "/dev/full"});
        EXPECT_EQ(full.status, 1);
        EXPECT_EQ(full.err, "ddhost: cannot write transcript '/dev/full': No space left on device\n");
    }
    fs::remove_all(folder);
}

// Wherever a code passes through the service, the transcript shows "***"
// in its place, and only there.
TEST(DdhostRun, TranscriptsNeverHoldAnAccessCode) {
    const auto codes = dd::accessCodes();
    const std::string unlock = std::to_string(codes.unlock), lock = std::to_string(codes.lock);
    // Picks 24 when the unlock code is 23, and 23 otherwise, so this entered value is never the
    // unlock code.
    const std::string other = std::to_string(codes.unlock == 23 ? 24 : 23);
    const std::string entry = R"(["Builtins.GetLocalVariableValue","Please enter device access code!|de|Bitte )"
                              R"(Zugangscode eingeben!",[],)";
    const struct {
        std::vector<std::string> args;
        std::string answers;
        Lines shown; // lines the transcript holds
    } cases[] = {
        {{"run", "meth_abort_reset"}, "", {R"(["Builtins.AssignInteger","manu_alarm_enable_code","***",0])"}},
        {{"run", "__DDC__pre_download"}, "", {R"(["Builtins.PutInteger","manu_alarm_enable_code","***",0])"}},
        {{"run", "meth_access_device"}, "{\"value\": " + unlock + "}",
         {entry + R"("***",0])", R"(["Builtins.AssignInteger","manu_alarm_enable_code","***",0])"}},
        {{"run", "meth_sensor_reset"}, "{\"value\": " + lock + "}, {\"ok\": true}", {entry + R"("***",0])"}},
        {{"run", "meth_access_device"}, "{\"value\": " + other + "}, {\"ok\": true}", {entry + other + ",0]"}},
        {{"run", "manu_alarm_enable_code_post_edit", "--set", "manu_alarm_enable_code=" + lock}, "",
         {R"(["Builtins.NumericValue","manu_alarm_enable_code","***"])"}},
        {{"edit", "manu_alarm_enable_code=" + unlock, "--set", "manu_alarm_enable_code=37"}, "",
         {R"(["Builtins.NumericValue","manu_alarm_enable_code","***"])"}},
        {{"run", "update_meas_value_units", "--set", "manu_mode=" + unlock}, "",
         {R"(["Builtins.IntegerValue","manu_mode",)" + unlock + "]"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1]);
        const auto script = tempFile("codes.json", R"({"answers": [)" + c.answers + "]}");
        const auto transcript = tempFile("codes.jsonl", "");
        auto args = c.args;
        args.insert(args.end(), {"--script", script, "--transcript", transcript});
        const auto ran = ddhost(args);
        // Status 2 would mean bad input, which is not what this test is about.
        EXPECT_NE(ran.status, 2) << ran.err;
        const Lines lines = linesOf(transcript);
        for (const auto& line : c.shown)
            EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
        if (c.args[1] == "update_meas_value_units") continue; // the mode may equal a code
        for (const auto& line : lines)
            for (const auto& argument : Json::parse(line))
                EXPECT_FALSE(argument.is_number() && dd::isAccessCode(argument.get<double>())) << line;
    }
}

TEST(DdhostRun, BadInputIsOneClearLine) {
    const auto malformed = tempFile("malformed.json", R"({"answers": [{"ok": false}]})");
    const auto misfit = tempFile("misfit.json", R"({"answers": [{"choice": 0}]})");
    // This integer does not fit the dialog's integer, so it counts as a misfit answer, not a
    // wrapped value.
    const auto wrapped = tempFile("wrapped.json", R"({"answers": [{"value": 18446744073709551523}]})");
    const auto outOfRange =
        tempFile("out_of_range.json", R"({"replies": [{"values": {"manu_altitude_range": 1e10}}]})");
    const auto fifo = std::filesystem::temp_directory_path() / "method_runs_test_fifo";
    std::filesystem::remove(fifo);
    // The test stops if the fifo cannot be made, since the case below needs it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const auto huge = std::filesystem::temp_directory_path() / "method_runs_test_huge.json";
    // The file is made one byte larger than kMaxScriptBytes, the limit the message states as 16
    // MiB.
    std::filesystem::resize_file(tempFile("huge.json", ""), wb::kMaxScriptBytes + 1);
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"run", "no_such_method"}, "ddhost: unknown method 'no_such_method'\n"},
        {{"run", "menu_Reset"}, "ddhost: unknown method 'menu_Reset'\n"},
        {{"run", "copy_unit_min_sec", "--script", "/nonexistent/script.json"},
         "ddhost: cannot read script '/nonexistent/script.json': No such file or directory\n"},
        {{"run", "copy_unit_min_sec", "--script", malformed}, "ddhost: script: answers[0]: \"ok\" must be true\n"},
        {{"run", "meth_access_device", "--script", misfit},
         "ddhost: script: answers[0] does not answer GetLocalVariableValue (an integer value)\n"},
        {{"run", "meth_access_device", "--script", wrapped},
         "ddhost: script: answers[0] does not answer GetLocalVariableValue (an integer value)\n"},
        {{"run", "update_meas_value_units", "--script", outOfRange},
         "ddhost: script: replies[0]: manu_altitude_range takes a whole number from 0 to 255\n"},
        // Nothing but a regular file of a sensible size is read.
        {{"run", "copy_unit_min_sec", "--script", "/dev/zero"}, "ddhost: script '/dev/zero' is not a regular file\n"},
        {{"run", "copy_unit_min_sec", "--script", fifo.string()},
         "ddhost: script '" + fifo.string() + "' is not a regular file\n"},
        {{"run", "copy_unit_min_sec", "--script", huge.string()},
         "ddhost: script '" + huge.string() + "' is larger than 16 MiB\n"},
        {{"run", "copy_unit_min_sec", "--without", "dynamic_variables:9"},
         "ddhost: array 'dynamic_variables' has no element 9\n"},
    };
    for (const auto& [args, message] : cases) {
        auto result = ddhost(args);
        // Every bad input exits with 2 and prints exactly the expected single line.
        EXPECT_EQ(result.status, 2) << args[1];
        EXPECT_EQ(result.err, message);
    }
    std::filesystem::remove(fifo);
    std::filesystem::remove(huge);
}

TEST(DdhostRun, WithoutShowsTheMethodsReferenceChecks) {
    // 4 mA and 20 mA, then an entered value; the analog output cannot be named.
    const auto script = tempFile("loop.json", R"({"answers": [{"ok": true}, {"choice": 0}, {"choice": 1},
                                                  {"choice": 2}, {"value": 12.5}, {"ok": true}, {"ok": true}],
                                                  "replies": [{"rc": 4}, {"rc": 3}, {"rc": 0}, {"rc": 0}]})");
    const auto transcript = std::filesystem::temp_directory_path() / "method_runs_test_loop.jsonl";
    // With meas_var's ANALOG_VALUE member removed, loop_test ends through its abort path with
    // status 3.
    auto result = ddhost({"run", "loop_test", "--without", "meas_var:ANALOG_VALUE", "--script", script,
                          "--transcript", transcript.string()});
    EXPECT_EQ(result.status, 3) << result.err;
    // The trace line reaches stdout, with each backslash doubled once in the printed text.
    EXPECT_NE(result.out.find("trace: 00\\\\03\\\\0702\\\\CMN7_2:  64, 85: reference evaluates to Nothing\n"),
              std::string::npos)
        << result.out;
    std::ifstream in(transcript);
    const std::string written((std::istreambuf_iterator<char>(in)), {});
    // The assignment through the missing reference goes to the service under the name "!Nothing!".
    EXPECT_NE(written.find(R"(["Builtins.AssignFloat","!Nothing!",4.0,1])"), std::string::npos) << written;
}

TEST(DdhostCalls, AMethodBodyRunsWithTheScriptedService) {
    const auto ok = tempFile("calls.json", R"({"replies": [{"rc": 16}]})");
    // The calls subcommand prints every host call; only the lines that start with Builtins are
    // kept.
    auto result = ddhost({"calls", "ExecuteMethodBody", "meth_abort_reset", "--script", ok});
    ASSERT_EQ(result.status, 0) << result.err;
    std::istringstream lines(result.out);
    std::vector<std::string> service;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("[\"Builtins.", 0) == 0) service.push_back(line);
    ASSERT_GE(service.size(), 3u) << result.out;
    // The access code goes to the device, never to an output.
    EXPECT_NE(std::find(service.begin(), service.end(), R"(["Builtins.AssignInteger","manu_alarm_enable_code","***"])"),
              service.end())
        << result.out;
    // The unlock code never appears as a last argument anywhere in the output.
    EXPECT_EQ(result.out.find("," + std::to_string(dd::accessCodes().unlock) + "]"), std::string::npos) << result.out;
    // The method ends with an abort check that reports no request.
    EXPECT_EQ(service.back(), R"(["Builtins.AbortRequested",false])");
}

} // namespace
