#pragma once

namespace wb {

// The device's access code: writing most of its configuration needs the
// unlock code in it. The host shows it as locked or unlocked and never writes
// its value to any output or file.
inline constexpr const char* kAccessCodeVariable = "manu_alarm_enable_code";

} // namespace wb
