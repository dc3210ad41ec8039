#pragma once

#include <string>
#include <vector>

#include "workbench/device_work/configuration.h"

namespace wb {

// One variable whose value differs between two configurations, as a person
// reads it in the language: each side's value in that side's display format
// and unit; "not applicable" or "-" where a side has none.
struct Difference {
    std::string variable;
    std::vector<std::string> alike; // further variables of the same label that differ alike: one setting
    std::string label;
    std::string left, right;
};

// The variables that differ, in declaration order, each setting once: the
// host's own bookkeeping (unit holders, indexes) is left out, and a variable
// that reads as one listed already (the same label and values) joins it.
// Values that go over the wire as the same bytes are equal.
std::vector<Difference> compareConfigurations(const Configuration& left, const Configuration& right,
                                              const std::string& language);

} // namespace wb
