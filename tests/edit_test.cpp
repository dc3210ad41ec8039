/*
 * Runs the ddhost edit command end to end and drives the interactive builtins service directly.
 * The edit tests call ddhost with arguments and check its exit status, stdout and stderr. One of
 * them also reads the JSON-lines transcript that ddhost writes, and compares its stale list with
 * refresh relations computed on a separately declared bench. The interactive tests wrap the
 * service around string streams in a Terminal and feed it typed lines. They check the returned
 * code, the local value written, the abort flag, the text shown and the delays passed to the wait
 * callback.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

#include "common/access_codes.h"
#include "common/item_kind.h"
#include "support.h"
#include "tools/ddhost/cli.h"
#include "workbench/array_objects.h"
#include "workbench/builtins/interactive_builtins.h"
#include "workbench/operations.h"
#include "workbench/variable_objects.h"

namespace {

using testing_support::DeclaredBench;
using Lines = std::vector<std::string>;

using testing_support::ddhost;

// Gives the access code as plain decimal text with no padding, so 5 becomes "5".
std::string code(std::int32_t value) { return std::to_string(value); }

// getline drops each '\n', and a trailing newline adds no empty last line, so "a\nb\n" gives {"a",
// "b"}.
Lines linesOf(const std::string& text) {
    Lines lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(Edit, IsRefusedWhenLockedOrNotApplying) {
    const auto unlock = "manu_alarm_enable_code=" + code(dd::accessCodes().unlock);
    // (unlock + 1) % 100 can never equal unlock, because that would need 100k = 1. With unlock 99
    // it gives 0.
    const auto wrong = "manu_alarm_enable_code=" + code((dd::accessCodes().unlock + 1) % 100);
    const struct {
        std::vector<std::string> args;
        std::string reason;
    } cases[] = {
        {{"edit", "manu_mode=1", "--set", wrong}, "read-only"},
        {{"edit", "manu_mode=1"}, "read-only"}, // an empty access code is no unlock code
        {{"edit", "manu_meas_value_unit=1", "--set", unlock, "--set", "manu_mode=1"}, "does not apply"},
    };
    // Every refusal must give status 2, exactly one stderr line containing the reason, and empty
    // stdout, so the check has to come before anything is run or printed.
    for (const auto& c : cases) {
        const auto result = ddhost(c.args);
        EXPECT_EQ(result.status, 2) << c.args[1];
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "") << "nothing ran: " << result.out;
    }
    // An unknown variable name is refused with the same status.
    EXPECT_EQ(ddhost({"edit", "no_such_variable=1"}).status, 2);
}

TEST(Edit, UnlockedEditRunsItsPostEditActionAndListsWhatTurnsStale) {
    // ddhost writes one JSON array per builtin call to this file, one per line.
    const auto transcriptPath = std::filesystem::temp_directory_path() / "edit_test_transcript.jsonl";
    const auto result = ddhost({"edit", "manu_mode=1", "--set",
                                "manu_alarm_enable_code=" + code(dd::accessCodes().unlock),
                                "--transcript", transcriptPath.string()});
    // Asserted so that a failed run stops here instead of reading a stale or missing transcript.
    ASSERT_EQ(result.status, 0) << result.err;

    std::ifstream in(transcriptPath);
    std::stringstream text;
    text << in.rdbuf();
    const Lines transcript = linesOf(text.str());
    // update_meas_value_units sees the new mode: %SAT gives unit code 242.
    for (const char* expected : {R"(["Builtins.IntegerValue","manu_mode",1])",
                                 R"(["Builtins.PutInteger","meas_value_units",242,0])",
                                 R"(["Builtins.SendTransaction",144,262,-3])", R"(["Builtins.SaveValues"])"})
        EXPECT_NE(std::find(transcript.begin(), transcript.end(), expected), transcript.end()) << expected;

    // The stale list: refresh_manu_mode's items first, in order, then those
    // only refresh_main adds; every name once.
    DeclaredBench t;
    // Runs ComputeRefreshSpecifier on the relation in this bench, then walks its refresh item
    // list. It keeps the first occurrence of each item name, in list order, using a linear search,
    // so a relation that names an item twice yields it once.
    auto refreshed = [&](const std::string& relation) {
        wb::runOnItem(t.bench, *wb::findOperation("ComputeRefreshSpecifier"), relation);
        auto object = t.bench.find<wb::RefreshRelationObject>(relation, dd::kRefreshRelation);
        Lines names;
        for (const auto& ref : std::dynamic_pointer_cast<wb::RelationItemListObject>(*object->refreshItems)->entries)
            if (auto name = wb::refOf(ref).first; std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
        return names;
    };
    Lines expected = refreshed("refresh_manu_mode");
    ASSERT_LT(expected.size(), 81u); // the relation repeats names
    // Appends only the names refresh_main adds beyond refresh_manu_mode. The result is both
    // relations in first-seen order, which is the order the header names them.
    for (const auto& name : refreshed("refresh_main"))
        if (std::find(expected.begin(), expected.end(), name) == expected.end()) expected.push_back(name);

    const Lines out = linesOf(result.out);
    const auto header = std::find(out.begin(), out.end(), "Stale (refresh_manu_mode, refresh_main):");
    ASSERT_NE(header, out.end()) << result.out;
    // The assigned value's line must appear somewhere before the stale header.
    EXPECT_NE(std::find(out.begin(), header, "manu_mode = 1"), header);
    Lines stale;
    // Every line after the header counts as a stale entry, with its two-character indent cut off
    // by substr(2).
    for (auto it = header + 1; it != out.end(); ++it) stale.push_back(it->substr(2));
    EXPECT_EQ(stale, expected);
}

// The value line shows what the variable holds after its post-edit actions,
// and the entry too where an action changed it; a code shows as "***".
TEST(Edit, SaysWhatTheVariableHoldsAfterItsPostEditActions) {
    const auto codes = dd::accessCodes();
    // Chooses 45 or 46, whichever is not the unlock code, so this entry is never the unlock code.
    const std::string other = code(codes.unlock == 45 ? 46 : 45);
    // With the lock code the variable ends at 37 and the entry is shown masked. A different code
    // shows as typed. The unlock code shows only as masked.
    const std::pair<std::string, std::string> cases[] = {
        {"manu_alarm_enable_code=" + code(codes.lock), "manu_alarm_enable_code = 37 (entered ***)"},
        {"manu_alarm_enable_code=" + other, "manu_alarm_enable_code = " + other},
        {"manu_alarm_enable_code=" + code(codes.unlock), "manu_alarm_enable_code = ***"},
    };
    for (const auto& [assignment, shown] : cases) {
        // --set gives the variable 37 before the edit's assignment and its post-edit actions run.
        const auto result = ddhost({"edit", assignment, "--set", "manu_alarm_enable_code=37"});
        EXPECT_EQ(result.status, 0) << result.err;
        const Lines out = linesOf(result.out);
        // Asserted so that front() is never taken on empty output.
        ASSERT_FALSE(out.empty()) << assignment;
        EXPECT_EQ(out.front(), shown) << result.out;
    }
}

// The interactive service driven through string streams.
struct Terminal {
    // The bench and both streams are declared before service, so they are built before it and
    // destroyed after it; the service is handed references to them.
    DeclaredBench t;
    std::istringstream in;
    std::ostringstream out;
    // Each delay passed to the wait callback, in call order.
    std::vector<std::int32_t> waits;
    std::shared_ptr<wb::InteractiveBuiltins> service;

    // The service is made in the body because its callback captures this and appends to waits.
    explicit Terminal(const std::string& typed, const std::string& language = "en") : in(typed) {
        service = std::make_shared<wb::InteractiveBuiltins>(
            t.bench, in, out, language, [this](std::int32_t s) {
                waits.push_back(s);
                return true;
            });
    }
};

TEST(InteractiveBuiltins, AnswersEntriesAndChoicesAndCancelsOnAnEmptyLineOrEndOfInput) {
    // The English entries come before "|de|" and the German list after it, separated by ';'. That
    // list shows as "0: mg/l", "1: %SAT", "2: hPa".
    const std::string options = "mg/l;%SAT;hPa|de|mg/l;%SAT;hPa";
    const struct {
        const char* what;
        std::string typed;
        // Runs one dialog and returns its result code. For entries it writes the accepted value
        // through the reference.
        std::function<std::int32_t(wb::InteractiveBuiltins&, std::int32_t&)> dialog;
        std::int32_t result;
        std::int32_t local;
        bool abort;
    } cases[] = {
        {"entry", "  37 \n", [](auto& s, auto& l) { return s.GetLocalVariableValue("Code", {}, l); }, 0, 37, false},
        {"entry asked again", "3.5\nabc\n-4\n",
         [](auto& s, auto& l) { return s.GetLocalVariableValue("Code", {}, l); }, 0, -4, false},
        {"entry, empty line", "\n37\n",
         [](auto& s, auto& l) { return s.GetLocalVariableValue("Code", {}, l); }, 1, 5, true},
        {"entry, end of input", "", [](auto& s, auto& l) { return s.GetLocalVariableValue("Code", {}, l); }, 1,
         5, true},
        {"choice asked again", "3\n-1\n1\n", [&](auto& s, auto&) { return s.SelectFromList("Mode", {}, options); },
         1, 5, false},
        {"first choice", "0\n", [&](auto& s, auto&) { return s.SelectFromList("Mode", {}, options); }, 0, 5, false},
        {"choice, empty line", "\n", [&](auto& s, auto&) { return s.SelectFromList("Mode", {}, options); }, -1, 5,
         true},
        {"choice, end of input", "", [&](auto& s, auto&) { return s.SelectFromList("Mode", {}, options); }, -1, 5,
         true},
        {"acknowledge", "\n", [](auto& s, auto&) { return s.Acknowledge("Done", {}); }, 0, 5, false},
        {"acknowledge, end of input", "", [](auto& s, auto&) { return s.Acknowledge("Done", {}); }, 1, 5, true},
    };
    for (const auto& c : cases) {
        // A fresh Terminal per case keeps input, output and the abort flag from carrying over
        // between cases.
        Terminal terminal(c.typed);
        // Starts at 5 so a cancelled entry is seen to leave the local untouched.
        std::int32_t local = 5;
        EXPECT_EQ(c.dialog(*terminal.service, local), c.result) << c.what;
        EXPECT_EQ(local, c.local) << c.what;
        EXPECT_EQ(terminal.service->abortWasRequested(), c.abort) << c.what;
    }

    Terminal choice("2\n");
    choice.service->SelectFromList("Mode", {}, options);
    // Each option is listed on its own line with a two-space indent and its index.
    EXPECT_NE(choice.out.str().find("  0: mg/l\n  1: %SAT\n  2: hPa\n"), std::string::npos) << choice.out.str();
}

TEST(InteractiveBuiltins, AChoiceTypedAtTheTerminalIsTheChoiceAScriptGivesByTheSameNumber) {
    const std::string options = "mg/l;%SAT;hPa";
    for (const std::int32_t number : {0, 1, 2}) {
        Terminal terminal(std::to_string(number) + "\n");
        DeclaredBench scripted;
        // The scripted answer {"choice": n} runs on its own bench, and must give the same index
        // and the same last transcript entry as typing n.
        wb::ScriptedBuiltins script(scripted.bench,
                                    wb::parseScript(R"({"answers": [{"choice": )" + std::to_string(number) + "}]}"));
        EXPECT_EQ(terminal.service->SelectFromList("Mode", {}, options), number);
        EXPECT_EQ(script.SelectFromList("Mode", {}, options), number);
        EXPECT_EQ(terminal.service->transcript().back(), script.transcript().back()) << number;
    }
}

TEST(InteractiveBuiltins, AnEntryIsReadByItsVariablesTypeAndAskedAgainWhereItDoesNotFit) {
    // "300" is outside 0 to 255, "\xff" is not valid UTF-8 and "1e400" overflows a double. Each is
    // refused with a message and asked again until "2" is accepted.
    Terminal mode("300\n\xff\n1e400\n2\n");
    EXPECT_EQ(mode.service->GetDeviceVariableValue("Mode", {}, "manu_mode"), 0);
    // The stored value is read after SaveValues.
    mode.service->SaveValues();
    EXPECT_EQ(mode.t.bench.find<wb::VariableObject>("manu_mode", dd::kVariable)->currentValue,
              host::Variant(std::int32_t{2}));
    const std::string shown = mode.out.str();
    EXPECT_NE(shown.find("manu_mode takes a whole number from 0 to 255\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("is not UTF-8 text\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("is beyond the range of a double\n"), std::string::npos) << shown;

    Terminal tag("1234\n"); // a text type takes digits as text
    EXPECT_EQ(tag.service->GetDeviceVariableValue("Tag", {}, "tag"), 0);
    tag.service->SaveValues();
    EXPECT_EQ(tag.t.bench.find<wb::VariableObject>("tag", dd::kVariable)->currentValue, host::Variant("1234"));
}

TEST(InteractiveBuiltins, ShowsTheUsersLanguageWaitsOnDelaysAndFindsNoDevice) {
    Terminal terminal("hPa-Wert\n", "de");
    // Sets manu_mode to 2 so that %0 in the message below shows 2.
    terminal.t.bench.setValue("manu_mode", 2);
    // The positive item id is what the message's %0 refers to.
    const std::int32_t id = terminal.service->ItemIdOf("manu_mode");
    ASSERT_GT(id, 0);

    // The delay of 4 reaches the callback, and the German text is shown with %0 replaced by
    // manu_mode's value.
    EXPECT_EQ(terminal.service->DelayWithMessage(4, "Mode %0 set|de|Betriebsart %0 gesetzt", {id}), 0);
    EXPECT_EQ(terminal.waits, std::vector<std::int32_t>{4});
    EXPECT_EQ(terminal.out.str(), "Betriebsart 2 gesetzt\n"); // no prompt: a delay asks nothing

    // The prompt is shown in German, and the typed "hPa-Wert" is stored as text.
    EXPECT_EQ(terminal.service->GetDeviceVariableValue("Tag|de|Messstelle", {}, "tag"), 0);
    terminal.service->SaveValues();
    EXPECT_EQ(*terminal.t.bench.find<wb::VariableObject>("tag", dd::kVariable)->currentValue.get<std::string>(),
              "hPa-Wert");
    EXPECT_EQ(terminal.service->DictionaryText("Yes|de|Ja"), "Ja");

    // With mask 1 set, SendCommand returns -3, LastCommandResult reports the same code, and abort
    // is requested.
    terminal.service->SetNoDeviceMask(1);
    EXPECT_EQ(terminal.service->SendCommand(48, nullptr), -3);
    EXPECT_EQ(terminal.service->LastCommandResult(), -3);
    EXPECT_TRUE(terminal.service->abortWasRequested());
}

} // namespace
