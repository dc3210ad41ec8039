#include "workbench/builtins/script.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "workbench/workbench.h"

namespace wb {

namespace {

using Json = nlohmann::json;

[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw UsageError("script: " + where + ": " + what);
}

bool isTrue(const Json& v) { return v.is_boolean() && v.get<bool>(); }

host::Variant valueOf(const Json& v, const std::string& where) {
    if (v.is_null()) return {};
    if (v.is_number_integer()) {
        const auto n = v.get<std::int64_t>();
        if (n < INT32_MIN || n > INT32_MAX) fail(where, "integer out of range");
        return static_cast<std::int32_t>(n);
    }
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) return v.get<std::string>();
    fail(where, "a value must be a number, a text or null");
}

std::int32_t byteOf(const Json& object, const char* key, const std::string& where) {
    if (!object.contains(key)) return 0;
    const auto& v = object[key];
    if (!v.is_number_integer() || v.get<std::int64_t>() < 0 || v.get<std::int64_t>() > 255)
        fail(where, std::string("\"") + key + "\" must be an integer from 0 to 255");
    return v.get<std::int32_t>();
}

ScriptAnswer answerOf(const Json& a, const std::string& where) {
    if (!a.is_object() || a.size() != 1)
        fail(where, "an answer is an object with one of \"value\", \"ok\", \"choice\", \"cancel\"");
    ScriptAnswer answer;
    if (a.contains("value")) {
        answer.kind = ScriptAnswer::Kind::Value;
        answer.value = valueOf(a["value"], where);
    } else if (a.contains("ok")) {
        if (!isTrue(a["ok"])) fail(where, "\"ok\" must be true");
        answer.kind = ScriptAnswer::Kind::Ok;
    } else if (a.contains("choice")) {
        const auto& c = a["choice"];
        if (!c.is_number_integer() || c.get<std::int64_t>() < 0 || c.get<std::int64_t>() > INT32_MAX)
            fail(where, "\"choice\" must be an integer from 0");
        answer.kind = ScriptAnswer::Kind::Choice;
        answer.choice = c.get<std::int32_t>();
    } else if (a.contains("cancel")) {
        if (!isTrue(a["cancel"])) fail(where, "\"cancel\" must be true");
        answer.kind = ScriptAnswer::Kind::Cancel;
    } else {
        fail(where, "unknown answer " + a.dump());
    }
    return answer;
}

ScriptReply replyOf(const Json& r, const std::string& where) {
    if (!r.is_object()) fail(where, "a reply is an object");
    ScriptReply reply;
    for (const auto& [key, v] : r.items())
        if (key != "rc" && key != "status" && key != "values" && key != "silent")
            fail(where, "unknown key \"" + key + "\"");
    if (r.contains("silent")) {
        if (!isTrue(r["silent"]) || r.size() != 1) fail(where, "a silent reply is {\"silent\": true}");
        reply.silent = true;
        return reply;
    }
    reply.responseCode = byteOf(r, "rc", where);
    reply.deviceStatus = byteOf(r, "status", where);
    if (r.contains("values")) {
        if (!r["values"].is_object()) fail(where, "\"values\" must be an object");
        for (const auto& [name, v] : r["values"].items())
            reply.values.emplace_back(name, valueOf(v, where + ", value of " + name));
    }
    return reply;
}

} // namespace

Script noDevice() {
    Script script;
    script.afterReplies.silent = true;
    return script;
}

Script parseScript(const std::string& text) {
    Json json;
    try {
        json = Json::parse(text);
    } catch (const Json::parse_error& e) {
        fail("not JSON", e.what());
    }
    if (!json.is_object()) fail("top level", "expected an object with \"answers\" and \"replies\"");
    Script script;
    for (const auto& [key, list] : json.items()) {
        if (key != "answers" && key != "replies") fail("top level", "unknown key \"" + key + "\"");
        if (!list.is_array()) fail(key, "must be a list");
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string where = key + "[" + std::to_string(i) + "]";
            if (key == "answers") script.answers.push_back(answerOf(list[i], where));
            else script.replies.push_back(replyOf(list[i], where));
        }
    }
    return script;
}

Script readScript(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw UsageError("cannot read script '" + path + "'");
    std::ostringstream text;
    text << in.rdbuf();
    return parseScript(text.str());
}

} // namespace wb
