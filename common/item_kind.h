#pragma once

#include <cstdint>

namespace dd {

// Kind codes of item references. 7 does not exist.
enum ItemKind : std::int32_t {
    kVariable = 0,
    kCommand = 1,
    kMenu = 2,
    kEditDisplay = 3,
    kMethod = 4,
    kRefreshRelation = 5,
    kUnitRelation = 6,
    kValueArray = 8,
    kCollection = 9,
};

} // namespace dd
