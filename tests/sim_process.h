#pragma once

#include <string>
#include <vector>

#include "ddhost_process.h"

namespace testing_support {

// `ddhost sim --pty` as a second process, with the arguments given after
// those; its first line of output is the terminal's path.
class SimulatorProcess : public DdhostProcess {
public:
    explicit SimulatorProcess(const std::vector<std::string>& arguments = {}) : DdhostProcess(withPty(arguments)) {
        firstLine();
    }

private:
    static std::vector<std::string> withPty(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"sim", "--pty"});
        return arguments;
    }
};

} // namespace testing_support
