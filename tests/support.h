#pragma once

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "common/access_codes.h"
#include "common/context.h"
#include "common/item_kind.h"
#include "tools/ddhost/cli.h"
#include "workbench/builtins/scripted_builtins.h"
#include "workbench/call_json.h"
#include "workbench/command_objects.h"
#include "workbench/export.h"
#include "workbench/menu_objects.h"
#include "workbench/operations.h"
#include "workbench/transaction_fields.h"
#include "workbench/workbench.h"

namespace testing_support {

// The assignment that unlocks the device, with the unlock code in force.
inline std::string unlock() {
    return std::string(dd::kAccessCodeVariable) + "=" + std::to_string(dd::accessCodes().unlock);
}

using Json = nlohmann::ordered_json;

inline Json readJson(const std::string& file) {
    std::ifstream in(std::string(DD_TEST_DATA) + "/" + file);
    return Json::parse(in);
}

// The recorded calls as the JSON lines ddhost prints.
inline std::vector<std::string> recordedCalls(const wb::Recorder& recorder) {
    std::vector<std::string> lines;
    for (const auto& call : recorder.calls()) lines.push_back(wb::callJson(call).dump());
    return lines;
}

// What one ddhost command line gives: exit status, output and errors.
struct DdhostResult {
    int status;
    std::string out;
    std::string err;
};

inline DdhostResult ddhost(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = ::ddhost::run(args, out, err);
    return {status, out.str(), err.str()};
}

// The access-code settings set to a test's own while it lasts, so that no
// code in force ever shows in a failure; the old settings come back after.
class ScopedAccessCodes {
public:
    ScopedAccessCodes(const char* unlock, const char* lock) {
        for (auto& [name, text, saved] : settings_) {
            text = name == dd::kUnlockCodeSetting ? unlock : lock;
            if (const char* old = std::getenv(name)) saved = old;
            setenv(name, text, 1);
        }
    }
    ~ScopedAccessCodes() {
        for (auto& [name, text, saved] : settings_) {
            if (saved) setenv(name, saved->c_str(), 1);
            else unsetenv(name);
        }
    }
    ScopedAccessCodes(const ScopedAccessCodes&) = delete;
    ScopedAccessCodes& operator=(const ScopedAccessCodes&) = delete;

private:
    struct Setting {
        const char* name;
        const char* text;
        std::optional<std::string> saved;
    };
    Setting settings_[2] = {{dd::kUnlockCodeSetting, nullptr, {}}, {dd::kLockCodeSetting, nullptr, {}}};
};

// Runs a method body with the service given; the service's transcript, one
// JSON array a line.
inline std::vector<std::string> runMethod(wb::Workbench& bench, std::shared_ptr<wb::ScriptedBuiltins> service,
                                          const std::string& method) {
    bench.setBuiltins(service);
    auto object = bench.find<wb::MethodObject>(method, dd::kMethod);
    bench.server().ExecuteMethodBody(bench.kernel(), bench.model(), method, object, false);
    std::vector<std::string> lines;
    for (const auto& line : service->transcript()) lines.push_back(line.dump());
    return lines;
}

// The transcript lines of one operation of the builtins service.
inline std::vector<std::string> filtered(const std::vector<std::string>& lines, const std::string& operation) {
    std::vector<std::string> kept;
    for (const auto& line : lines)
        if (line.rfind("[\"Builtins." + operation + "\"", 0) == 0) kept.push_back(line);
    return kept;
}

// A declared store, recording from now on.
struct DeclaredBench {
    wb::Workbench bench;
    DeclaredBench() {
        bench.declareAll();
        bench.recorder().start();
    }
    dd::Context context() { return {bench.kernel(), bench.model(), bench.classes()}; }
    std::vector<std::string> calls() { return recordedCalls(bench.recorder()); }
};

// A declared store whose variables hold their types, as after the host had
// them evaluated; commands are evaluated when first asked for.
struct CodecBench : DeclaredBench {
    explicit CodecBench(std::initializer_list<wb::Without> withouts = {}, bool evaluateVariables = true) {
        for (const auto& w : withouts) bench.addWithout(w);
        if (!evaluateVariables) return;
        const auto& computeVar = *wb::findOperation("ComputeVarAttrs");
        for (const auto& item : bench.items().items())
            if (item->kind() == dd::kVariable) wb::runOnItem(bench, computeVar, item->name());
    }

    wb::TransactionFields transaction(const std::string& command, std::int32_t number = 0) {
        auto fields = wb::transactionFields(bench, this->command(command), number);
        EXPECT_TRUE(fields) << command << " has no transaction " << number;
        return fields.value_or(wb::TransactionFields{});
    }

    std::vector<wb::TransactionFields> transactions(const std::string& command) {
        return wb::transactionFields(bench, this->command(command));
    }

    // The command item, evaluated.
    const wb::CommandObject& command(const std::string& command) {
        auto object = bench.find<wb::CommandObject>(command, dd::kCommand);
        if (!object->evaluated) wb::runOnItem(bench, *wb::findOperation("ComputeCmdAttrs"), command);
        return *object;
    }
};

} // namespace testing_support
