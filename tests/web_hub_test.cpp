// The browser host's shared state and message handling, driven as pages
// drive it, against the simulated transmitter in process.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "sim/in_process_link.h"
#include "sim_support.h"
#include "web/device_hub.h"
#include "web/view.h"
#include "workbench/device_work/catalog.h"
#include "workbench/link_device.h"

namespace {

using namespace testing_support;
using Json = nlohmann::json;

// A page as the hub sees it: every message it was sent, in order.
class TestPage final : public web::PageLink {
public:
    // The hub may call this from its own threads, so messages_ is guarded and each arrival wakes
    // any next() that is waiting.
    void send(const std::string& message) override {
        std::lock_guard lock(mutex_);
        messages_.push_back(Json::parse(message));
        arrived_.notify_all();
    }

    // The next message of the type that satisfies the test, after those
    // taken before; null when none comes within a minute.
    Json next(const std::string& type, const std::function<bool(const Json&)>& test = {}) {
        // The predicate runs under the lock at each wakeup and moves taken_ past every message it
        // checks, matching or not, so a passed-over message can never be found by a later call;
        // tests must ask for messages in the order they arrive.
        std::unique_lock lock(mutex_);
        Json found;
        arrived_.wait_for(lock, std::chrono::seconds(60), [&] {
            for (; taken_ < messages_.size(); ++taken_) {
                const auto& message = messages_[taken_];
                if (message["type"] == type && (!test || test(message))) {
                    // taken_++ steps past the match so the same message is not returned twice.
                    found = messages_[taken_++];
                    return true;
                }
            }
            return false;
        });
        // found is still null only when the minute ran out with no match.
        if (found.is_null()) {
            ADD_FAILURE() << "no " << type << " came";
            for (const auto& message : messages_) // the errors say why
                if (message["type"] == "error") ADD_FAILURE() << message.dump();
        }
        return found;
    }

    // Every message sent so far, as text.
    std::string everything() {
        std::lock_guard lock(mutex_);
        std::string text;
        // Used in failure output to show the whole exchange with the hub.
        for (const auto& message : messages_) text += message.dump() + "\n";
        return text;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<Json> messages_;
    std::size_t taken_ = 0;
};

// The variable's item in a menu message; null where the menu lacks it.
Json itemOf(const Json& menu, const std::string& name) {
    // A menu without items is treated as empty, so the result is null rather than an exception.
    for (const auto& item : menu.value("items", Json::array()))
        if (item["name"] == name) return item;
    return nullptr;
}

std::string textOf(const host::Variant& value) {
    const auto* text = value.get<std::string>();
    // A variant holding no string reads as empty, so a comparison fails instead of crashing.
    return text ? *text : "";
}

std::function<bool(const Json&)> named(const std::string& name) {
    // Builds a next() predicate on a message's name field; a message without one matches only an
    // empty name.
    return [name](const Json& message) { return message.value("name", "") == name; };
}

class WebHubTest : public testing::Test {
protected:
    WebHubTest() {
        // The raw pointer is taken before ownership moves into the link chain and stays valid
        // while hub lives; tests read the simulator directly to check what actually reached it.
        auto transmitter = std::make_unique<sim::Simulator>(simOptions());
        simulator = transmitter.get();
        hub.emplace(std::make_unique<wb::LinkDevice>(std::make_unique<sim::InProcessLink>(std::move(transmitter))),
                    web::HubSettings{});
    }

    // A page that has its first view.
    std::pair<std::shared_ptr<TestPage>, int> openPage() {
        auto page = std::make_shared<TestPage>();
        const int id = hub->open(page);
        // Waits for the first menu; because next consumes in order, the hello and device messages
        // sent before it are passed over and cannot be fetched afterwards.
        EXPECT_FALSE(page->next("menu").is_null());
        return {page, id};
    }

    // Messages go in as text, the way a page's socket delivers them.
    void say(int page, const Json& message) { hub->receive(page, message.dump()); }

    // Runs the method that asks for the access code, up to its dialog.
    Json startAccessMethod(TestPage& page, int id) {
        // The method stays running on its dialog until the page answers it, aborts it or closes.
        say(id, {{"type", "method.run"}, {"name", "meth_access_device"}});
        return page.next("dialog");
    }

    sim::Simulator* simulator = nullptr; // owned by the hub's link
    std::optional<web::DeviceHub> hub;
};

TEST_F(WebHubTest, APageSeesTheDeviceItsHealthAndMenusInItsLanguage) {
    auto page = std::make_shared<TestPage>();
    const int id = hub->open(page);
    const auto hello = page->next("hello");
    // The page is greeted with the languages it may choose, the devices it may view, and its
    // interface words, here still in English.
    EXPECT_EQ(hello["languages"].size(), 4u);
    EXPECT_EQ(hello["devices"].size(), 1u);
    EXPECT_EQ(hello["words"]["send"], "Send");

    const auto device = page->next("device");
    EXPECT_EQ(device["connection"]["state"], "connected") << device.dump();
    const auto& identity = device["identity"];
    ASSERT_FALSE(identity.empty());
    EXPECT_EQ(identity[0]["name"], "tag");
    EXPECT_EQ(identity[0]["text"], textOf(simulator->value("tag")));
    std::vector<std::string> keys;
    for (const auto& category : device["health"]["categories"]) keys.push_back(category["key"]);
    EXPECT_EQ(keys, (std::vector<std::string>{"failure", "check", "offspec", "maintenance"}));
    // The header's category is the first one active, or none.
    std::string highest = "ok";
    // Derives the expected header category: with failure and check both active it is failure, and
    // with none active it stays ok.
    for (const auto& category : device["health"]["categories"])
        if (category["active"] && highest == "ok") highest = category["key"];
    EXPECT_EQ(device["health"]["highest"], highest);

    const auto root = page->next("menu");
    EXPECT_EQ(root["name"], "root_menu");
    EXPECT_EQ(itemOf(root, "matrix_menu")["label"], "Matrix group sel.");

    // A language change resends hello and the current menu in the new language.
    say(id, {{"type", "lang"}, {"lang", "de"}});
    EXPECT_EQ(page->next("hello")["words"]["send"], "Senden");
    EXPECT_EQ(itemOf(page->next("menu"), "matrix_menu")["label"], "Matixgruppenwahl");

    say(id, {{"type", "menu.open"}, {"name", "device_data"}});
    // Waited on by name, since other menus may arrive first.
    const auto data = page->next("menu", named("device_data"));
    EXPECT_EQ(data["path"].size(), 2u);
    const auto tag = itemOf(data, "tag");
    EXPECT_EQ(tag["edit"]["type"], "text");
    // The edit description carries the text limit of 8 that the refusal cases test against.
    EXPECT_EQ(tag["edit"]["size"], 8);
    EXPECT_TRUE(itemOf(data, "device_id")["readOnly"]);
}

TEST_F(WebHubTest, WhatIsWrongWithAMessageIsAnsweredAndThePageGoesOn) {
    auto [page, id] = openPage();
    // Each case pairs a raw message with the error code the hub must answer: bad JSON, wrong field
    // types, a duplicate key, an unknown field, references to things that don't exist, 3 << 20 =
    // 3,145,728 bytes of input, and nesting 5000 deep.
    const struct {
        std::string message, code;
    } cases[] = {
        {"not json", "malformed"},
        {"[1, 2]", "malformed"},
        {R"({"type": 5})", "malformed"},
        {R"({"type": "menu.open", "type": "lang"})", "malformed"},
        {R"({"type": "teleport"})", "unknown-type"},
        {R"({"type": "menu.open", "name": 7})", "malformed"},
        {R"({"type": "menu.open", "name": "root_menu", "extra": 1})", "malformed"},
        {R"({"type": "edit.stage", "name": "tag"})", "malformed"},
        {R"({"type": "menu.open", "device": "9"})", "malformed"},
        {R"({"type": "lang", "lang": "xx"})", "refused"},
        {R"({"type": "menu.open", "name": "no_such_menu", "id": 4})", "not-found"},
        {R"({"type": "dialog.answer", "dialog": 1, "ok": true})", "not-found"},
        {R"({"type": "abort"})", "not-found"},
        {R"({"type": "download.confirm", "plan": "p9"})", "not-found"},
        {std::string(3 << 20, '['), "too-large"},
        {std::string(5000, '[') + std::string(5000, ']'), "malformed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.substr(0, 60));
        hub->settle(); // the connect is done: the device is free
        hub->receive(id, c.message);
        // Each case must produce its error before the next is sent, because next reads in order.
        const auto error = page->next("error");
        ASSERT_FALSE(error.is_null());
        EXPECT_EQ(error["code"], c.code) << error.dump();
    }
    // After all the bad input the same page is still served.
    say(id, {{"type", "menu.open"}, {"name", "device_data"}, {"id", "m1"}});
    EXPECT_FALSE(page->next("menu", named("device_data")).is_null());
}

TEST_F(WebHubTest, AnEditIsStagedSentAndSeenByEveryPage) {
    auto [first, firstId] = openPage();
    auto [second, secondId] = openPage();
    // Both pages view device_data, so both should receive the updated menu once the write lands.
    for (const int id : {firstId, secondId}) say(id, {{"type", "menu.open"}, {"name", "device_data"}});
    // This consumes the second page's first device_data menu, so the later wait can only find one
    // sent after the edit.
    ASSERT_FALSE(second->next("menu", named("device_data")).is_null());

    // The id comes back in edit.check so the page can pair the answer with its request.
    say(firstId, {{"type", "edit.stage"}, {"name", "tag"}, {"value", "TANK-7"}, {"id", 1}});
    const auto check = first->next("edit.check");
    EXPECT_TRUE(check["refused"].is_null()) << check.dump();
    EXPECT_EQ(check["id"], 1);
    // A staged edit shows in the edits list and marks the item in the open menu, without writing
    // to the device.
    EXPECT_EQ(first->next("edits")["items"][0]["text"], "TANK-7");
    const auto marked = first->next("menu", [](const Json& m) { return !itemOf(m, "tag")["staged"].is_null(); });
    EXPECT_EQ(itemOf(marked, "tag")["staged"]["text"], "TANK-7");

    // Sending writes every staged edit; each result says whether the write went in and what the
    // device then holds, and the staged list empties.
    say(firstId, {{"type", "edits.send"}});
    const auto result = first->next("edits.result");
    ASSERT_EQ(result["results"].size(), 1u) << result.dump();
    EXPECT_TRUE(result["results"][0]["written"]);
    EXPECT_EQ(result["results"][0]["holds"], "TANK-7");
    EXPECT_TRUE(first->next("edits")["items"].empty());

    const auto seen = second->next("menu", [](const Json& m) { return itemOf(m, "tag")["value"]["text"] == "TANK-7"; });
    EXPECT_FALSE(seen.is_null()) << second->everything();
    // Settled before the simulator is read directly, as elsewhere, so no device work is still
    // pending.
    hub->settle();
    EXPECT_EQ(textOf(simulator->value("tag")), "TANK-7");
}

TEST_F(WebHubTest, AnEditTheHostRefusesIsNotStaged) {
    auto [page, id] = openPage();
    // Each case gives a variable, a value and a piece of the refusal: a number for a text, 13
    // characters for an 8-character field, a text for a number, a locked variable, a read-only one
    // and an unknown name.
    const struct {
        Json message;
        std::string refusal;
    } cases[] = {
        {{{"name", "tag"}, {"value", 5}}, "takes a text"},
        {{{"name", "tag"}, {"value", "MUCH-TOO-LONG"}}, "8"},
        {{{"name", "manu_salinity"}, {"value", "2.5"}}, "takes a number"},
        {{{"name", "manu_salinity"}, {"value", 2.5}}, "locked"},
        {{{"name", "device_id"}, {"value", 5}}, "cannot be written"},
        {{{"name", "no_such_variable"}, {"value", 1}}, "unknown variable"},
    };
    for (const auto& c : cases) {
        auto message = c.message;
        message["type"] = "edit.stage";
        SCOPED_TRACE(message.dump());
        say(id, message);
        const auto check = page->next("edit.check");
        ASSERT_TRUE(check["refused"].is_string()) << check.dump();
        EXPECT_NE(check["refused"].get<std::string>().find(c.refusal), std::string::npos) << check.dump();
        // A refused value must leave the staged list empty.
        EXPECT_TRUE(page->next("edits")["items"].empty());
    }
    // The lock also shows in the menu's edit description, so the refusal is known before any value
    // is entered.
    say(id, {{"type", "menu.open"}, {"name", "group_setup2_menu"}});
    const auto salinity = itemOf(page->next("menu", named("group_setup2_menu")), "manu_salinity");
    ASSERT_TRUE(salinity["edit"].is_object()) << salinity.dump();
    EXPECT_NE(salinity["edit"]["refused"].get<std::string>().find("locked"), std::string::npos);
}

TEST_F(WebHubTest, AMethodAsksItsPageWhileOthersAreToldTheDeviceIsBusy) {
    auto [first, firstId] = openPage();
    auto [second, secondId] = openPage();
    const auto dialog = startAccessMethod(*first, firstId);
    ASSERT_EQ(dialog["kind"], "entry") << first->everything();
    EXPECT_EQ(dialog["text"], "Please enter device access code!");
    EXPECT_EQ(dialog["edit"]["type"], "secret") << "the code goes in a password field";

    // The predicate skips busy messages that report the device free.
    const auto busy = second->next("busy", [](const Json& m) { return !m["busy"].is_null(); });
    EXPECT_FALSE(busy["busy"]["mine"]);
    EXPECT_NE(busy["busy"]["text"].get<std::string>().find("meth_access_device"), std::string::npos);
    // Device work asked for by the other page is refused with busy and names the running method.
    for (const auto* type : {"upload", "edits.send"}) {
        say(secondId, {{"type", type}});
        const auto error = second->next("error");
        EXPECT_EQ(error["code"], "busy") << error.dump();
        EXPECT_NE(error["message"].get<std::string>().find("meth_access_device"), std::string::npos);
    }
    // Views go on meanwhile.
    say(secondId, {{"type", "menu.open"}, {"name", "device_data"}});
    EXPECT_FALSE(second->next("menu", named("device_data")).is_null());

    // An answer of the wrong kind leaves the dialog waiting; the code is never sent back.
    say(firstId, {{"type", "dialog.answer"}, {"dialog", dialog["dialog"]}, {"value", "22"}});
    // The same dialog id is answered next, which only works because the refused answer left the
    // dialog open.
    EXPECT_EQ(first->next("error")["code"], "bad-value");
    say(firstId, {{"type", "dialog.answer"}, {"dialog", dialog["dialog"]}, {"value", kTestCodes.unlock}});
    const auto done = first->next("method.done");
    EXPECT_EQ(done["ended"], "end") << done.dump();
    EXPECT_EQ(done["device"].back(), "The device is left unlocked.");
    // When the method ends, the second page gets a busy message whose busy is null, meaning the
    // device is free.
    EXPECT_FALSE(second->next("busy", [](const Json& m) { return m["busy"].is_null(); }).is_null());

    const auto transcript = hub->transcriptFile();
    ASSERT_TRUE(transcript.has_value());
    EXPECT_NE(transcript->text.find("GetLocalVariableValue"), std::string::npos);
    // The transcript logs the local variable read but shows the entered code masked as ***.
    EXPECT_NE(transcript->text.find("\"***\""), std::string::npos) << transcript->text;
    // No page message may carry the code as a raw value.
    for (auto* page : {first.get(), second.get()})
        EXPECT_EQ(page->everything().find("\"raw\":" + std::to_string(kTestCodes.unlock) + "}"), std::string::npos);
}

TEST_F(WebHubTest, AMethodStopsAsAtCtrlCWhenItsPageAbortsOrCloses) {
    // Each pass opens two fresh pages on the same hub; every page of a pass is closed by its end,
    // so the second pass starts clean.
    for (const bool closes : {false, true}) {
        SCOPED_TRACE(closes ? "the page closes" : "the page aborts");
        auto [first, firstId] = openPage();
        auto [second, secondId] = openPage();
        ASSERT_FALSE(startAccessMethod(*first, firstId).is_null());
        if (closes) {
            hub->close(firstId);
        } else {
            say(firstId, {{"type", "abort"}});
        }
        // A closed page can no longer be told anything, so method.done is checked only for an
        // abort.
        if (!closes) {
            EXPECT_EQ(first->next("method.done")["ended"], "abort");
        }
        EXPECT_FALSE(second->next("busy", [](const Json& m) { return m["busy"].is_null(); }).is_null());
        const auto transcript = hub->transcriptFile();
        ASSERT_TRUE(transcript.has_value());
        // Either way, the method had read its local variable before it stopped.
        EXPECT_NE(transcript->text.find("GetLocalVariableValue"), std::string::npos);
        // The device is free again.
        say(secondId, {{"type", "upload"}});
        EXPECT_FALSE(second->next("upload.done").is_null()) << second->everything();
        hub->close(secondId);
        // In the closing pass firstId was already closed.
        if (!closes) hub->close(firstId);
    }
}

TEST_F(WebHubTest, AConfigurationIsUploadedOpenedComparedAndDownloaded) {
    auto [page, id] = openPage();
    say(id, {{"type", "upload"}});
    // Progress reports done never above total.
    const auto progress = page->next("progress");
    EXPECT_EQ(progress["task"], "upload");
    EXPECT_LE(progress["done"].get<int>(), progress["total"].get<int>());
    const auto done = page->next("upload.done");
    EXPECT_TRUE(done["complete"]) << done.dump();
    EXPECT_GT(done["variables"].get<int>(), 50);
    // The uploaded configuration is held by the hub as JSON whose values object holds the
    // variables by name.
    const auto file = hub->configurationFile();
    ASSERT_TRUE(file.has_value());

    auto edited = Json::parse(file->text);
    ASSERT_TRUE(edited["values"].contains("tag")) << file->text.substr(0, 400);
    // Changing only tag makes the file differ from the device in exactly one variable, which the
    // diff and plan checks rely on.
    edited["values"]["tag"] = "FROMFILE";
    const auto text = edited.dump(2);

    // An opened file becomes the source the page sees; its menus show the file's values and offer
    // no edit.
    say(id, {{"type", "file.open"}, {"name", "tank.json"}, {"text", text}});
    EXPECT_EQ(page->next("file.opened")["name"], "tank.json");
    EXPECT_EQ(page->next("device")["source"]["kind"], "file");
    say(id, {{"type", "menu.open"}, {"name", "device_data"}});
    const auto offline = page->next("menu", named("device_data"));
    EXPECT_EQ(itemOf(offline, "tag")["value"]["text"], "FROMFILE");
    EXPECT_TRUE(itemOf(offline, "tag")["edit"].is_null());
    // Closing the file returns the view to the device.
    say(id, {{"type", "file.close"}});
    EXPECT_EQ(page->next("device")["source"]["kind"], "device");

    say(id, {{"type", "diff"}, {"name", "tank.json"}, {"text", text}});
    const auto diff = page->next("diff.result");
    ASSERT_EQ(diff["rows"].size(), 1u) << diff.dump();
    EXPECT_EQ(diff["rows"][0]["file"], "FROMFILE");
    EXPECT_EQ(diff["rows"][0]["device"], textOf(simulator->value("tag")));

    // The preview only yields a plan with an id; nothing is written until that plan is confirmed.
    say(id, {{"type", "download.preview"}, {"name", "tank.json"}, {"text", text}});
    const auto plan = page->next("download.plan");
    ASSERT_EQ(plan["steps"].size(), 1u) << plan.dump();
    EXPECT_EQ(plan["steps"][0]["name"], "tag");
    EXPECT_EQ(plan["steps"][0]["to"], "FROMFILE");
    hub->settle();
    EXPECT_NE(textOf(simulator->value("tag")), "FROMFILE"); // a preview writes nothing

    say(id, {{"type", "download.confirm"}, {"plan", plan["plan"]}});
    const auto result = page->next("download.result");
    ASSERT_EQ(result["steps"].size(), 1u) << result.dump();
    EXPECT_TRUE(result["steps"][0]["written"]);
    hub->settle();
    EXPECT_EQ(textOf(simulator->value("tag")), "FROMFILE");

    // A plan is used once.
    say(id, {{"type", "download.confirm"}, {"plan", plan["plan"]}});
    // A confirmed plan is used up, so confirming it again answers not-found.
    EXPECT_EQ(page->next("error")["code"], "not-found");
    // A file without the expected content is refused, and the error names the file.
    say(id, {{"type", "file.open"}, {"name", "bad.json"}, {"text", "{\"format\": 1}"}});
    EXPECT_NE(page->next("error")["message"].get<std::string>().find("bad.json"), std::string::npos);
}

TEST_F(WebHubTest, TheTrendGetsTheMeasuredValuesWithTheirUnits) {
    auto [page, id] = openPage();
    // Monitoring keeps sending samples until paused; two samples show the stream goes on.
    say(id, {{"type", "monitor.start"}});
    for (int i = 0; i < 2; ++i) {
        const auto sample = page->next("sample");
        ASSERT_FALSE(sample.is_null());
        // missing stays null when every value could be read.
        EXPECT_TRUE(sample["missing"].is_null());
        const auto& values = sample["values"];
        ASSERT_FALSE(values.empty());
        EXPECT_TRUE(values[0]["value"].is_number()) << sample.dump();
        EXPECT_EQ(values[0]["unit"], "mg/l");
    }
    say(id, {{"type", "monitor.pause"}});
}

TEST(WebViewTest, EnteredValuesAreReadByTheVariablesType) {
    wb::Workbench bench;
    // declareAll gives the bench every variable, so enteredValue can check each one's type without
    // a device.
    bench.declareAll();
    EXPECT_EQ(textOf(web::enteredValue(bench, "tag", "AB")), "AB");
    EXPECT_EQ(web::enteredValue(bench, "manu_salinity", 2.5).toNumber(), 2.5);
    // The JSON type must fit the variable: a number is refused for the text tag and a text for the
    // number salinity, and for manu_mode both a fraction and 256 are refused.
    EXPECT_THROW(web::enteredValue(bench, "tag", 1), wb::UsageError);
    EXPECT_THROW(web::enteredValue(bench, "manu_salinity", "2.5"), wb::UsageError);
    EXPECT_THROW(web::enteredValue(bench, "manu_mode", 1.5), wb::UsageError);
    EXPECT_THROW(web::enteredValue(bench, "manu_mode", 256), wb::UsageError);
}

} // namespace
