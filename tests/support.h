#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/context.h"
#include "tools/ddhost/cli.h"
#include "workbench/call_json.h"
#include "workbench/export.h"
#include "workbench/workbench.h"

namespace testing_support {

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

} // namespace testing_support
