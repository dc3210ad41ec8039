/*
 * Checks that evaluating a declared command through the host server's ComputeCmdAttrs fills the
 * command object as expected. CommandBench looks a command object up by name, has the server
 * compute its attributes, and exports the result with itemJson. Tests then compare the exported
 * transactions, data items and response codes, and also the ordered host-call strings that
 * t.calls() returns. Most tests build a fresh bench. Evaluating the same command twice on one
 * bench appends its transactions again, so tests that reuse a bench must allow for that.
 */
#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "common/item_kind.h"
#include "items/commands/commands.h"
#include "support.h"
#include "workbench/command_objects.h"

namespace {

using testing_support::DeclaredBench;
using testing_support::Json;

// A declared store on which commands are evaluated as the host asks for them.
struct CommandBench : DeclaredBench {
    // Looks the object up under the command kind, so a variable or method with the same name is
    // not returned.
    std::shared_ptr<wb::CommandObject> command(const std::string& name) {
        return bench.find<wb::CommandObject>(name, dd::kCommand);
    }
    // The server must hand back the same object it was given. The export reflects everything
    // written to that object so far, including any earlier evaluation on this bench.
    Json evaluate(const std::string& name) {
        auto obj = command(name);
        EXPECT_EQ(bench.server().ComputeCmdAttrs(bench.kernel(), bench.model(), name, obj), obj);
        return wb::itemJson(*obj);
    }
};

// An item as the export shows it: a constant, or a reference with its mask.
Json constantItem(int value) { return {{"type", 0}, {"value", value}}; }
// A reference item has type 1 and a mask that defaults to 0. A constant item has type 0 and
// carries its value instead of a name.
Json refItem(const char* name, int mask = 0) { return {{"type", 1}, {"ref", name}, {"mask", mask}}; }

// rfind at position 0 acts as a prefix test. Matches keep the order in which the calls were
// recorded.
std::vector<std::string> startingWith(const std::vector<std::string>& calls, const std::string& prefix) {
    std::vector<std::string> found;
    for (const auto& call : calls)
        if (call.rfind(prefix, 0) == 0) found.push_back(call);
    return found;
}

// Fields are recorded from the last one to the first, and each is inserted ahead of the list, so
// the exported reply still comes out in frame order.
TEST(Commands, ReplyListsAreInFrameOrderAfterBeingAddedFromTheLastField) {
    CommandBench t;
    const Json frame = Json::array({
        refItem("response_code"), refItem("device_status"), constantItem(254), refItem("manufacturer_id"),
        refItem("device_type"), refItem("request_preambles"), refItem("universal_revision"),
        refItem("transmitter_revision"), refItem("software_revision"), refItem("hardware_revision", 0xF8),
        refItem("physical_signaling_code", 0x07), refItem("device_flags"), refItem("device_id"),
    });
    const Json command0 = t.evaluate("read_unique_identifier");
    EXPECT_EQ(command0["operation"], 0);
    ASSERT_EQ(command0["transactions"].size(), 1u);
    EXPECT_EQ(command0["transactions"][0]["request"], Json::array());
    EXPECT_EQ(command0["transactions"][0]["reply"], frame);

    // The recorder sees the fields set from device_id back to response_code,
    // each put ahead of the others.
    const auto calls = t.calls();
    // Both call kinds are needed: reference fields record DataItem.Ref, while the constant 254
    // records DataItem.Value.
    std::vector<std::string> fields;
    for (const auto& call : calls)
        if (call.rfind(R"(["DataItem.Ref")", 0) == 0 || call.rfind(R"(["DataItem.Value")", 0) == 0)
            fields.push_back(call);
    // Twelve references plus one constant. Reversed, frame index 2 (the constant) lands at 12 - 2
    // = 10, which is what fields[10] checks.
    ASSERT_EQ(fields.size(), 13u);
    EXPECT_EQ(fields.front(), R"(["DataItem.Ref",["device_id",0]])");
    EXPECT_EQ(fields[10], R"(["DataItem.Value",254])");
    EXPECT_EQ(fields.back(), R"(["DataItem.Ref",["response_code",0]])");
    const auto adds = startingWith(calls, R"(["DataItemList.Add")");
    // Every add uses mode 1 at position 0. According to the host-list test, that puts the entry
    // ahead of all existing entries.
    EXPECT_EQ(adds, std::vector<std::string>(13, R"(["DataItemList.Add","<DataItem>",1,0])"));

    // Command 11 asks with the tag and returns the same identity.
    const Json command11 = t.evaluate("read_unique_identifier_with_tag");
    // This command differs from command 0 only in its operation and its one-item request. The
    // reply frame is identical.
    EXPECT_EQ(command11["operation"], 2);
    EXPECT_EQ(command11["transactions"][0]["request"], Json::array({refItem("tag")}));
    EXPECT_EQ(command11["transactions"][0]["reply"], frame);
}

// Pins the complete call sequence for one command. The request list is attached to the transaction
// before its field is built. The reply list is created only after that. The transaction joins the
// command's list only once both lists are filled.
TEST(Commands, OneCommandMakesTheseHostCallsInThisOrder) {
    CommandBench t;
    t.evaluate("write_message");
    auto field = [](const char* name, const char* list) {
        // Each field costs eight calls: a data item of type 1, an item reference set to the name,
        // the ref and a zero mask, then a fetch of the transaction's list and an add at its front.
        return std::vector<std::string>{
            R"(["new DataItem"])", R"(["DataItem.Type",1])", R"(["new ItemRef"])",
            std::string(R"(["ItemRef.Set",")") + name + R"(",0])",
            std::string(R"(["DataItem.Ref",[")") + name + R"(",0]])", R"(["DataItem.Mask",0])",
            std::string(R"(["Transaction.)") + list + R"("])", R"(["DataItemList.Add","<DataItem>",1,0])"};
    };
    // A response code records its value, type, whole description and an empty help text, then
    // joins the command's response-code list.
    auto code = [](int value, int type, const std::string& text) {
        return std::vector<std::string>{
            R"(["new ResponseCode"])", R"(["ResponseCode.Value",)" + std::to_string(value) + "]",
            R"(["ResponseCode.Type",)" + std::to_string(type) + "]",
            R"(["ResponseCode.Description",")" + text + R"("])", R"(["ResponseCode.Help",""])",
            R"(["CommandAttrs.ResponseCodes"])", R"(["ResponseCodeList.Add","<ResponseCode>"])"};
    };
    // The command number and operation are set before any transaction is created.
    std::vector<std::string> expected = {
        R"(["CommandAttrs.Number",17])", R"(["CommandAttrs.Operation",1])", R"(["new Transaction"])",
        R"(["Transaction.Number",0])", R"(["new DataItemList"])", R"(["Transaction.Request","<DataItemList>"])"};
    auto append = [&](const std::vector<std::string>& calls) { expected.insert(expected.end(), calls.begin(), calls.end()); };
    append(field("message", "Request"));
    append({R"(["new DataItemList"])", R"(["Transaction.Reply","<DataItemList>"])"});
    append(field("message", "Reply"));
    // Reply fields are recorded as message, device_status, response_code. Because each is inserted
    // at the front, the exported reply reads in the reverse order.
    append(field("device_status", "Reply"));
    append(field("response_code", "Reply"));
    // The response-code list is created and attached only after the transaction has been added.
    append({R"(["CommandAttrs.Transactions"])", R"(["TransactionList.Add","<Transaction>"])",
            R"(["new ResponseCodeList"])", R"(["CommandAttrs.ResponseCodes","<ResponseCodeList>"])"});
    // Codes are recorded in ascending value order (0, 5, 6, 7, 16). Each description is passed as
    // one string, with its '|'-separated parts left intact.
    append(code(0, 0, "No specific error|fr|Pas d'erreur spécifique|de|Kein spez.Fehler|kt|tokuteino era-ha arimasenn"));
    append(code(5, 6, "Too few data bytes received|fr|Trop peu d'octets reçus|de|Zu wenig Datenbytes empfang|kt|tadasiku tuusinnsaremasenndesita"));
    append(code(6, 6, "Field device specific error|fr|Erreur spécifique instrument|de|Feldgeräte-spez.Fehler|kt|fwi-rudodebaisu era-"));
    append(code(7, 4, "In write protect mode|fr|En mode protection d'écriture|de|Schreibschutz aktiv|kt|kakikomikinnsi mo-do"));
    append(code(16, 4, "Access restricted|fr|Accès limité|de|Zugriff eingeschr|kt|siyouseigennsareteimasu"));
    EXPECT_EQ(t.calls(), expected);
}

// Walks every entry of the command table, evaluating each command once on one bench. Across all of
// them, exactly two items may carry the info key.
TEST(Commands, OnlyTheRangeUnitsOfCommand35CarryTheInfoFlagAfterTheirMask) {
    CommandBench t;
    int flagged = 0;
    for (const dd::CommandDef* def : dd::commandTable().entries()) {
        const Json command = t.evaluate(std::string(def->name));
        for (const auto& transaction : command["transactions"])
            for (const char* list : {"request", "reply"})
                for (const auto& item : transaction[list])
                    if (item.contains("info")) ++flagged;
    }
    EXPECT_EQ(flagged, 2);

    // Clearing the recorder leaves only the calls from the range command below. Its first
    // transaction is still the one checked, even though it was already evaluated in the loop.
    t.bench.recorder().clear();
    const Json range = t.evaluate("write_pv_range_values");
    const auto& transaction = range["transactions"][0];
    EXPECT_EQ(transaction["request"][0]["info"], true);
    EXPECT_EQ(transaction["reply"][2]["info"], true);
    EXPECT_EQ(transaction["reply"][2]["ref"], "meas_value_units");
    const auto calls = t.calls();
    // Starting at 1 keeps calls[i - 1] in range. Every info call must immediately follow a zero
    // mask.
    for (std::size_t i = 1; i < calls.size(); ++i) {
        if (calls[i] == R"(["DataItem.Info",true])") {
            EXPECT_EQ(calls[i - 1], R"(["DataItem.Mask",0])");
        }
    }
    EXPECT_EQ(startingWith(calls, R"(["DataItem.Info")").size(), 2u);
}

// The same code value can have a different type and description per command. For example, 8 has
// type 2 for read_pv but type 1 for write_pv_damping_value.
TEST(Commands, TheSameResponseCodeMeansWhatTheCommandSays) {
    struct Case {
        const char* command;
        int value;
        int type;
        const char* description;
    };
    const Case cases[] = {
        {"read_pv", 8, 2, "Update fail|fr|La mise à jour a échoué|de|Fehlerbehebung|kt|altupude-toni siltupaisimasita"},
        {"write_pv_damping_value", 8, 1,
         "Set to nearest possible value|fr|Prend la plus proche val possible|de|Auf nächstmögl.Wert gesetzt|kt|"
         "tikai ataini seltutosimasu"},
        {"read_additional_transmitter_status", 8, 2,
         "Update In progress|fr|Mise à jour en cours|de|Aktualis.in Arbeit|kt|altupude-to ziltukoutyuudesu"},
        {"write_pv_range_values", 11, 3,
         "Upper range value too high|fr|Valeur haute éch trop haute|de|Meßende zu hoch|kt|"
         ".b.Upper .e.rennzino ataiga takasugimasu"},
        {"enter_exit_fixed_pv_current_mode", 11, 4,
         "In multidrop mode|fr|En mode multipoint|de|Multikommunikat.|kt|marutidoroltupu mo-doni naltuteimasu"},
        {"write_message", 7, 4,
         "In write protect mode|fr|En mode protection d'écriture|de|Schreibschutz aktiv|kt|kakikomikinnsi mo-do"},
        {"write_member_of_variable_array_2", 7, 0,
         "In write protect mode|fr|En mode protection d'écriture|de|Schreibschutz aktiv|kt|kakikomikinnsi mo-do"},
        {"read_member_of_variable_array_3", 2, 0, "Option not available|de|Option nicht verfuegbar"},
    };
    CommandBench t;
    for (const auto& c : cases) {
        const Json codes = t.evaluate(c.command)["response_codes"];
        // Takes the first code with the wanted value. The whole object, including its empty help
        // text, is then compared.
        const auto found = std::ranges::find_if(codes, [&](const Json& code) { return code["value"] == c.value; });
        ASSERT_NE(found, codes.end()) << c.command;
        EXPECT_EQ(*found, (Json{{"value", c.value}, {"type", c.type}, {"description", c.description}, {"help", ""}}))
            << c.command;
    }
}

// Collects every declared variable name, then requires each reference item in every request and
// reply of every command to name one of them.
TEST(Commands, EveryFieldDesignatesADeclaredVariableWithTheRealArrays) {
    CommandBench t;
    std::set<std::string> variables;
    for (const auto& item : t.bench.items().items())
        if (item->kind() == dd::kVariable) variables.insert(item->name());
    for (const dd::CommandDef* def : dd::commandTable().entries()) {
        const Json command = t.evaluate(std::string(def->name));
        for (const auto& transaction : command["transactions"])
            for (const char* list : {"request", "reply"})
                for (const auto& item : transaction[list]) {
                    // Constant items (type 0) carry no reference and are skipped.
                    if (item["type"] != 1) continue;
                    EXPECT_TRUE(item["ref"].is_string() && variables.contains(item["ref"].get<std::string>()))
                        << def->name << " " << transaction["number"] << " " << item.dump();
                }
    }
    // An empty trace means no reference failed to navigate during the whole loop.
    EXPECT_TRUE(t.bench.trace().empty());
    const Json command3 = t.evaluate("read_dynamic_variables_and_pv_current");
    EXPECT_EQ(command3["transactions"][0]["reply"],
              Json::array({refItem("response_code"), refItem("device_status"), refItem("meas_analog_value"),
                           refItem("meas_value_units"), refItem("manu_meas_value_main"),
                           refItem("meas_value_units_sv"), refItem("manu_meas_value_sv")}));
}

// Each case gives the bench one addWithout entry, then checks which reply items lose their
// reference. The item count stays unchanged. The trace messages appear in the order shown, for
// example column 132 before column 94 for read_pv.
TEST(Commands, FailedNavigationIsReportedFromTheLastFieldAndKeepsTheField) {
    const std::string nothing = "reference evaluates to Nothing";
    struct Case {
        const char* command;
        wb::Without without;
        std::size_t replyItems;
        std::vector<std::size_t> withoutRef;
        std::vector<std::string> trace;
    };
    const std::vector<Case> cases = {
        {"read_pv", {"dynamic_variables", 1, "", std::nullopt}, 4, {2, 3},
         {R"(00\\02\\0501\\UNIV5: 668,132: )" + nothing, R"(00\\02\\0501\\UNIV5: 668,132: )" + nothing,
          R"(00\\02\\0501\\UNIV5: 668, 94: )" + nothing, R"(00\\02\\0501\\UNIV5: 668, 94: )" + nothing}},
        {"read_pv_sensor_info", {"meas_var", std::nullopt, "SENSOR_UNITS", std::nullopt}, 7, {3},
         {R"(00\\02\\0501\\UNIV5: 928,109: )" + nothing}},
        {"read_pv", {"meas_var", std::nullopt, "DIGITAL_UNITS", 9}, 4, {2},
         {R"(00\\02\\0501\\UNIV5: 668, 94: reference must evaluate to variable)"}},
        {"read_dynamic_variables_and_pv_current", {"meas_var_sv", std::nullopt, "DIGITAL_UNITS", std::nullopt}, 7, {5},
         {"5A/C3/0204/Solvanta_MXT5Y7: 347, 64: " + nothing}},
    };
    for (const auto& c : cases) {
        // A fresh bench per case keeps one case's addWithout entry out of the next case.
        CommandBench t;
        t.bench.addWithout(c.without);
        const Json reply = t.evaluate(c.command)["transactions"][0]["reply"];
        ASSERT_EQ(reply.size(), c.replyItems) << c.command;
        for (std::size_t i = 0; i < reply.size(); ++i) {
            // An item's ref must be null exactly when its index is listed in withoutRef.
            const bool lost = std::ranges::find(c.withoutRef, i) != c.withoutRef.end();
            EXPECT_EQ(reply[i]["ref"].is_null(), lost) << c.command << " item " << i;
        }
        EXPECT_EQ(t.bench.trace(), c.trace) << c.command;
    }
}

// Checks the member commands: each has its transaction numbers strictly ascending and exactly four
// response codes. Data items total 6 per read transaction (1 request plus 5 reply) and 8 per write
// transaction (3 request plus 5 reply). For example, 57 * 6 = 342 for array 1.
TEST(MemberCommands, EachItemHasItsGroupsInAscendingOrder) {
    struct Case {
        const char* command;
        int number;
        std::size_t count;
        int first, last;
        std::size_t dataItems;
    };
    const Case cases[] = {
        {"read_member_of_variable_array_1", 144, 57, 257, 4870, 57 * 6},
        {"read_member_of_variable_array_2", 144, 27, 512, 1861, 27 * 6},
        {"read_member_of_variable_array_3", 144, 29, 2113, 4648, 29 * 6},
        {"write_member_of_variable_array_1", 145, 59, 257, 4870, 59 * 8},
        {"write_member_of_variable_array_2", 145, 27, 512, 1861, 27 * 8},
        {"write_member_of_variable_array_3", 145, 29, 2113, 4648, 29 * 8},
    };
    for (const auto& c : cases) {
        CommandBench t;
        const Json command = t.evaluate(c.command);
        EXPECT_EQ(command["number"], c.number);
        const auto& transactions = command["transactions"];
        ASSERT_EQ(transactions.size(), c.count) << c.command;
        EXPECT_EQ(transactions.front()["number"], c.first) << c.command;
        EXPECT_EQ(transactions.back()["number"], c.last) << c.command;
        for (std::size_t i = 1; i < transactions.size(); ++i)
            EXPECT_LT(transactions[i - 1]["number"], transactions[i]["number"]) << c.command;
        EXPECT_EQ(startingWith(t.calls(), R"(["new DataItem"])").size(), c.dataItems) << c.command;
        EXPECT_EQ(command["response_codes"].size(), 4u);
    }
}

// Returns the first transaction with that number, or a null JSON when none matches, which callers
// test with is_null.
Json byNumber(const Json& command, int number) {
    for (const auto& transaction : command["transactions"])
        if (transaction["number"] == number) return transaction;
    return nullptr;
}

// Below 4864, a write's reply equals the read's reply. The read request is the reply's third item,
// and the write request is the reply from the third item onward. Numbers from 4864 up are checked
// one by one.
TEST(MemberCommands, WritesSendWhatReadsReturnAndGroup19IsItsOwn) {
    CommandBench t;
    const Json status = Json::array({refItem("response_code"), refItem("device_status")});
    // Prefixes the two status fields that every reply here starts with.
    auto reply = [&](Json fields) {
        Json items = status;
        for (auto& f : fields) items.push_back(f);
        return items;
    };

    for (const char* array : {"1", "2", "3"}) {
        const Json read = t.evaluate(std::string("read_member_of_variable_array_") + array);
        const Json write = t.evaluate(std::string("write_member_of_variable_array_") + array);
        for (const auto& r : read["transactions"]) {
            if (r["number"] >= 4864) continue;
            const Json w = byNumber(write, r["number"]);
            ASSERT_FALSE(w.is_null()) << r["number"];
            EXPECT_EQ(w["reply"], r["reply"]) << r["number"];
            EXPECT_EQ(r["request"], Json::array({r["reply"][2]})) << r["number"];
            EXPECT_EQ(w["request"], Json(std::vector<Json>(r["reply"].begin() + 2, r["reply"].end())))
                << r["number"];
            // The read request's constant is the transaction number modulo 256. For example, 512 %
            // 256 = 0, matching constantItem(0) in 512's reply below.
            EXPECT_EQ(r["request"][0]["value"], r["number"].get<int>() % 256);
        }
    }

    const Json read2 = t.evaluate("read_member_of_variable_array_2");
    EXPECT_EQ(byNumber(read2, 512)["reply"],
              reply({constantItem(0), refItem("unit_manu_mode"), refItem("manu_meas_value_main")}));
    EXPECT_EQ(byNumber(t.evaluate("read_member_of_variable_array_2"), 1059)["reply"][3], refItem("unit_none"));
    EXPECT_EQ(byNumber(t.evaluate("read_member_of_variable_array_3"), 4387)["reply"][3], refItem("unit_manu_mode"));

    const Json read1 = t.evaluate("read_member_of_variable_array_1");
    EXPECT_EQ(byNumber(read1, 4864)["reply"], reply({constantItem(2), refItem("unit_none"), refItem("manu_mode_cached")}));
    // Transaction 4865 must equal 393 in everything except its number.
    Json as393 = byNumber(read1, 393);
    as393["number"] = 4865;
    EXPECT_EQ(byNumber(read1, 4865), as393);
    // Transaction 4867 is absent, even though array 1 runs up to 4870.
    EXPECT_TRUE(byNumber(read1, 4867).is_null());
    EXPECT_EQ(byNumber(read1, 4868)["request"], Json::array({constantItem(148)}));

    const Json write1 = t.evaluate("write_member_of_variable_array_1");
    EXPECT_EQ(byNumber(write1, 4864)["request"],
              Json::array({constantItem(137), constantItem(251), refItem("manu_alarm_enable_code")}));
    // Both the request and the reply of write 4865 hold constants only.
    EXPECT_EQ(byNumber(write1, 4865)["request"], Json::array({constantItem(2), constantItem(251), constantItem(0)}));
    EXPECT_EQ(byNumber(write1, 4865)["reply"], reply({constantItem(2), constantItem(251), constantItem(0)}));
    EXPECT_EQ(byNumber(write1, 4870)["request"],
              Json::array({constantItem(145), constantItem(51), refItem("manu_hold_time")}));
}

// A second evaluation on the same bench grows read_pv from one transaction to two identical ones.
// The response codes stay at four because they are replaced rather than appended.
TEST(Commands, ASecondEvaluationAppendsTheTransactionsAgainButReplacesTheCodes) {
    CommandBench t;
    const Json once = t.evaluate("read_pv");
    const Json twice = t.evaluate("read_pv");
    ASSERT_EQ(twice["transactions"].size(), 2u);
    EXPECT_EQ(twice["transactions"][0], once["transactions"][0]);
    EXPECT_EQ(twice["transactions"][1], once["transactions"][0]);
    EXPECT_EQ(twice["response_codes"], once["response_codes"]);
    EXPECT_EQ(twice["response_codes"].size(), 4u);

    const Json members = t.evaluate("read_member_of_variable_array_2");
    // Member commands double as well: the second evaluation holds twice the first count.
    EXPECT_EQ(t.evaluate("read_member_of_variable_array_2")["transactions"].size(), 2 * members["transactions"].size());
}

// Names must match exactly. A different case or a trailing space returns the same object with no
// host calls, and its export stays an empty object.
TEST(Commands, ANameDifferingInCaseLeavesTheObjectUntouched) {
    CommandBench t;
    auto obj = t.command("read_pv");
    for (const std::string name : {"Read_pv", "READ_PV", "read_pv "})
        EXPECT_EQ(t.bench.server().ComputeCmdAttrs(t.bench.kernel(), t.bench.model(), name, obj), obj);
    EXPECT_TRUE(t.calls().empty());
    EXPECT_EQ(wb::itemJson(*obj), Json::object());
}

} // namespace
