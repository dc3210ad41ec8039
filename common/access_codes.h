#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dd {

// The access code values of the device: writing configuration needs the
// unlock code (two decimal digits) in the access code variable; the lock code
// (four decimal digits) locks the code itself. Both are settings, taken from
// DD_UNLOCK_CODE and DD_LOCK_CODE, with built-in defaults.
struct AccessCodes {
    std::int32_t unlock;
    std::int32_t lock;
};

inline constexpr const char* kUnlockCodeSetting = "DD_UNLOCK_CODE";
inline constexpr const char* kLockCodeSetting = "DD_LOCK_CODE";

// The codes in force; throws std::invalid_argument naming the malformed
// setting (never its value).
AccessCodes accessCodes();

// Whether the variable holds the access code or a copy of it; such values
// stay out of logs.
bool isAccessCodeVariable(std::string_view variable);

// Whether a number is the unlock or the lock code in force.
bool isAccessCode(double value);

// A setting's text as a code of exactly that many decimal digits.
std::optional<std::int32_t> parseCode(const std::string& text, std::size_t digits);

} // namespace dd
