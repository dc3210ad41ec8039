#pragma once

#include <string>
#include <vector>

#include "ddhost_process.h"

namespace testing_support {

// `ddhost sim --pty` as a second process, with the arguments given after
// those; its first line of output is the terminal's path.
class SimulatorProcess : public DdhostProcess {
public:
    // With an error file, its standard error (a frame trace) goes there.
    explicit SimulatorProcess(const std::vector<std::string>& arguments = {}, const std::string& errorFile = "")
        : DdhostProcess(withPty(arguments), Watch::Output, errorFile) {
        firstLine();
    }

private:
    static std::vector<std::string> withPty(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"sim", "--pty"});
        return arguments;
    }
};

} // namespace testing_support
