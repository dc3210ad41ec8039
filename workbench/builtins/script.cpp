#include "workbench/builtins/script.h"

#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>

#include "workbench/input_text.h"
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "workbench/json_value.h"
#include "workbench/workbench.h"

namespace wb {

namespace {

using Json = nlohmann::json;

[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw UsageError("script: " + where + ": " + what);
}

// A script nests four levels deep; deeper input is refused while it is read,
// before anything recursive could meet it. A key that comes twice in one
// object is refused rather than silently taking the last.
Json::parser_callback_t boundedParse() {
    auto keys = std::make_shared<std::vector<std::set<std::string>>>();
    return [keys](int depth, Json::parse_event_t event, Json& parsed) {
        switch (event) {
        case Json::parse_event_t::object_start:
        case Json::parse_event_t::array_start:
            if (depth >= kMaxScriptDepth)
                fail("not a script", "nested deeper than " + std::to_string(kMaxScriptDepth) + " levels");
            if (event == Json::parse_event_t::object_start) keys->emplace_back();
            break;
        case Json::parse_event_t::object_end: keys->pop_back(); break;
        case Json::parse_event_t::key:
            if (!keys->back().insert(parsed.get<std::string>()).second)
                fail("not a script", "the key \"" + shown(parsed.get<std::string>()) + "\" comes twice in one object");
            break;
        default: break;
        }
        return true;
    };
}

// The library's message without its tag, the input it quotes shortened.
std::string jsonError(const Json::exception& e) {
    std::string message = e.what();
    if (const auto tag = message.find("] "); message.starts_with("[json.exception.") && tag != std::string::npos)
        message.erase(0, tag + 2);
    const auto open = message.find('\'');
    const auto close = message.rfind('\'');
    if (open != std::string::npos && close > open)
        message = message.substr(0, open) + inQuotes(message.substr(open + 1, close - open - 1)) + message.substr(close + 1);
    return message;
}

bool isTrue(const Json& v) { return v.is_boolean() && v.get<bool>(); }

// An integer of the JSON text, exactly: nlohmann keeps those beyond 63 bits
// as unsigned.
std::optional<std::int64_t> integerOf(const Json& v) {
    if (v.is_number_unsigned()) {
        const auto n = v.get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(n);
    }
    if (v.is_number_integer()) return v.get<std::int64_t>();
    return std::nullopt;
}

bool isIntegerFrom(const Json& v, std::int64_t low, std::int64_t high) {
    const auto n = integerOf(v);
    return n && *n >= low && *n <= high;
}

// Numbers as the host holds them: 32-bit integers where they fit, doubles
// beyond; whether they fit the variable they are for is checked where that
// is known.
host::Variant valueOf(const Json& v, const std::string& where) {
    if (v.is_null()) return {};
    if (v.is_number_integer() && isIntegerFrom(v, INT32_MIN, INT32_MAX)) return static_cast<std::int32_t>(*integerOf(v));
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) return v.get<std::string>();
    fail(where, "a value must be a number, a text or null");
}

std::int32_t byteOf(const Json& object, const char* key, const std::string& where) {
    if (!object.contains(key)) return 0;
    const auto& v = object[key];
    if (!isIntegerFrom(v, 0, 255)) fail(where, std::string("\"") + key + "\" must be an integer from 0 to 255");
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
        if (!isIntegerFrom(c, 0, INT32_MAX)) fail(where, "\"choice\" must be an integer from 0");
        answer.kind = ScriptAnswer::Kind::Choice;
        answer.choice = c.get<std::int32_t>();
    } else if (a.contains("cancel")) {
        if (!isTrue(a["cancel"])) fail(where, "\"cancel\" must be true");
        answer.kind = ScriptAnswer::Kind::Cancel;
    } else {
        fail(where, "unknown answer \"" + shown(a.begin().key()) + "\"");
    }
    return answer;
}

ScriptReply replyOf(const Json& r, const std::string& where) {
    if (!r.is_object()) fail(where, "a reply is an object");
    ScriptReply reply;
    for (const auto& [key, v] : r.items())
        if (key != "rc" && key != "status" && key != "values" && key != "silent")
            fail(where, "unknown key \"" + shown(key) + "\"");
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
            reply.values.emplace_back(name, valueOf(v, where + ", value of " + shown(name)));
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
        json = Json::parse(text, boundedParse());
    } catch (const Json::exception& e) {
        fail("not JSON", jsonError(e));
    }
    if (!json.is_object()) fail("top level", "expected an object with \"answers\" and \"replies\"");
    Script script;
    for (const auto& [key, list] : json.items()) {
        if (key != "answers" && key != "replies") fail("top level", "unknown key \"" + shown(key) + "\"");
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
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (error) throw UsageError("cannot read script " + inQuotes(path) + ": " + error.message());
    if (!std::filesystem::is_regular_file(status)) throw UsageError("script " + inQuotes(path) + " is not a regular file");
    const auto tooLarge = [&] {
        return UsageError("script " + inQuotes(path) + " is larger than " + std::to_string(kMaxScriptBytes >> 20) +
                          " MiB");
    };
    const auto size = std::filesystem::file_size(path, error);
    if (error) throw UsageError("cannot read script " + inQuotes(path) + ": " + error.message());
    if (size > kMaxScriptBytes) throw tooLarge();
    std::ifstream in(path, std::ios::binary);
    if (!in) throw UsageError("cannot read script " + inQuotes(path));
    std::string text(static_cast<std::size_t>(size) + 1, '\0'); // a file growing meanwhile is not followed
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.bad()) throw UsageError("cannot read script " + inQuotes(path));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxScriptBytes) throw tooLarge();
    return parseScript(text);
}

} // namespace wb
