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
    std::string label;
    std::string left, right;
};

// The variables that differ, in declaration order. Values that go over the
// wire as the same bytes are equal.
std::vector<Difference> compareConfigurations(const Configuration& left, const Configuration& right,
                                              const std::string& language);

} // namespace wb
