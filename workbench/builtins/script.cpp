/*
 * Turns the JSON text of a script into a Script: parseScript checks the top-level members, then
 * builds each answer with answerOf and each reply with replyOf, keeping list order, which is the
 * order a run takes them in. Every fault becomes a UsageError that starts with "script: " and
 * names its place, such as answers[3]. Faults from the strict JSON parser are wrapped the same
 * way. readScript first reads the file, within kMaxScriptBytes.
 */
#include "workbench/builtins/script.h"

#include <limits>
#include <optional>

#include "workbench/bounded_file.h"
#include "workbench/input_text.h"
#include "workbench/strict_json.h"
#include "workbench/workbench.h"

namespace wb {

namespace {

using Json = nlohmann::json;

// Every fault of a script member goes through here, so each message carries the member's place.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw UsageError("script: " + where + ": " + what);
}

// Only the JSON literal true passes; 1 or "true" do not.
bool isTrue(const Json& v) { return v.is_boolean() && v.get<bool>(); }

// An integer of the JSON text, exactly: nlohmann keeps those beyond 63 bits
// as unsigned.
std::optional<std::int64_t> integerOf(const Json& v) {
    // 9223372036854775808 (2^63) is held as unsigned and exceeds the int64 maximum, so it yields
    // none. A fractional number such as 1.5 is neither kind and yields none too.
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

// A missing key counts as 0, so {} as a reply is response code 0 and status 0.
std::int32_t byteOf(const Json& object, const char* key, const std::string& where) {
    if (!object.contains(key)) return 0;
    const auto& v = object[key];
    if (!isIntegerFrom(v, 0, 255)) fail(where, std::string("\"") + key + "\" must be an integer from 0 to 255");
    return v.get<std::int32_t>();
}

ScriptAnswer answerOf(const Json& a, const std::string& where) {
    // Exactly one member, so {"ok": true, "cancel": true} is refused rather than read as either.
    if (!a.is_object() || a.size() != 1)
        fail(where, "an answer is an object with one of \"value\", \"ok\", \"choice\", \"cancel\"");
    ScriptAnswer answer;
    if (a.contains("value")) {
        answer.kind = ScriptAnswer::Kind::Value;
        answer.value = currentValueOf(a["value"], where);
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
        // Reached with the single member's key, since the size check above ensures there is one.
        fail(where, "unknown answer \"" + shown(a.begin().key()) + "\"");
    }
    return answer;
}

ScriptReply replyOf(const Json& r, const std::string& where) {
    static constexpr JsonMember kMembers[] = {
        {"rc", JsonKind::Integer}, {"status", JsonKind::Integer}, {"values", JsonKind::Object}, {"silent", JsonKind::Boolean}};
    checkMembers(r, where, kMembers);
    ScriptReply reply;
    if (r.contains("silent")) {
        // "silent" must stand alone: {"silent": true, "rc": 1} is refused, since a silent reply
        // carries no bytes or values.
        if (!isTrue(r["silent"]) || r.size() != 1) fail(where, "a silent reply is {\"silent\": true}");
        reply.silent = true;
        return reply;
    }
    reply.responseCode = byteOf(r, "rc", where);
    reply.deviceStatus = byteOf(r, "status", where);
    if (r.contains("values")) {
        // Each value is converted with its own place, so a fault names the reply and the member
        // under "values".
        for (const auto& [name, v] : r["values"].items())
            reply.values.emplace_back(name, currentValueOf(v, memberPlace(where, "values." + name)));
    }
    return reply;
}

} // namespace

// With no answers and no replies, every send falls to afterReplies, which is silent.
Script noDevice() {
    Script script;
    script.afterReplies.silent = true;
    return script;
}

// Numbers are taken as the host holds them; whether they fit the variable
// they are for is checked where that is known.
Script parseScript(const std::string& text) {
    try {
        const Json json = parseStrictJson(text, kMaxScriptDepth);
        static constexpr JsonMember kMembers[] = {{"answers", JsonKind::List}, {"replies", JsonKind::List}};
        checkMembers(json, "", kMembers);
        Script script;
        for (const auto& [key, list] : json.items()) {
            // where is, for example, "replies[2]", the prefix of every fault inside that entry.
            for (std::size_t i = 0; i < list.size(); ++i) {
                const std::string where = key + "[" + std::to_string(i) + "]";
                if (key == "answers") script.answers.push_back(answerOf(list[i], where));
                else script.replies.push_back(replyOf(list[i], where));
            }
        }
        return script;
    } catch (const JsonFault& e) {
        // The JSON parser's own faults (syntax, depth, a repeated key) get the same prefix as the
        // member faults.
        throw UsageError(std::string("script: ") + e.what());
    }
}

Script readScript(const std::string& path) { return parseScript(readBoundedFile(path, kMaxScriptBytes, "script")); }

} // namespace wb
