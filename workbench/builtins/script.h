#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/variant.h"

namespace wb {

// One scripted answer to a dialog.
struct ScriptAnswer {
    enum class Kind { Value, Ok, Choice, Cancel };
    Kind kind = Kind::Cancel;
    host::Variant value; // an entry's value
    std::int32_t choice = 0;
};

// One scripted reply of the device to a send.
struct ScriptReply {
    bool silent = false;
    std::int32_t commErrors = 0; // a device's communication-error bitmap; never scripted
    std::int32_t responseCode = 0;
    std::int32_t deviceStatus = 0;
    std::vector<std::pair<std::string, host::Variant>> values;
};

// What the user and the device answer during a method run, in order.
struct Script {
    std::vector<ScriptAnswer> answers;
    std::vector<ScriptReply> replies;
    // The reply to every send once the replies are used up: a device that
    // answers with response code 0 and status 0.
    ScriptReply afterReplies;
};

// A run with no device attached: no answers, and every send goes unanswered.
Script noDevice();

inline constexpr std::size_t kMaxScriptBytes = std::size_t{16} << 20;
inline constexpr int kMaxScriptDepth = 16;

// Parses a script, {"answers": [...], "replies": [...]}; throws UsageError
// with the place of the fault for malformed input, nesting deeper than
// kMaxScriptDepth and a key given twice in one object.
Script parseScript(const std::string& json);

// Reads and parses a script file; throws UsageError when it cannot be read,
// is no regular file (a FIFO would block, a device never end) or holds more
// than kMaxScriptBytes.
Script readScript(const std::string& path);

} // namespace wb
