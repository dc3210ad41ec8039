/*
 * Supplies the device's unlock and lock codes from two environment settings with built-in
 * fallbacks, and recognises the values and variables that carry them. accessCodes reads the
 * environment anew at each call through codeSetting, which validates the text with parseCode, so
 * isAccessCode can throw just as accessCodes does.
 */
#include "common/access_codes.h"

#include <cstdlib>
#include <stdexcept>

namespace dd {

namespace {

constexpr std::int32_t kDefaultUnlockCode = 22;
constexpr std::int32_t kDefaultLockCode = 4711;

// An unset variable yields the fallback, but a set one must pass parseCode, so an empty value or
// "0022" for the 2-digit code throws rather than falling back.
std::int32_t codeSetting(const char* name, std::size_t digits, std::int32_t fallback) {
    const char* text = std::getenv(name);
    if (!text) return fallback;
    auto code = parseCode(text, digits);
    if (!code) {
        throw std::invalid_argument(std::string(name) + " must be exactly " +
                                    std::to_string(digits) + " decimal digits");
    }
    return *code;
}

} // namespace

std::optional<std::int32_t> parseCode(const std::string& text, std::size_t digits) {
    if (text.size() != digits) return std::nullopt;
    std::int32_t code = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        code = code * 10 + (c - '0');
    }
    return code;
}

bool isAccessCodeVariable(std::string_view variable) {
    constexpr std::string_view kHolders[] = {"manu_alarm_enable_code", "manu_alarm_enable_code_copy",
                                             "manu_alarm_enable_code_backup"};
    for (auto holder : kHolders)
        if (variable == holder) return true;
    return false;
}

bool isAccessCode(double value) {
    const auto codes = accessCodes();
    return value == codes.unlock || value == codes.lock;
}

AccessCodes accessCodes() {
    // A braced list is evaluated left to right, so when both settings are malformed the unlock
    // setting is the one the error names.
    return {codeSetting(kUnlockCodeSetting, 2, kDefaultUnlockCode),
            codeSetting(kLockCodeSetting, 4, kDefaultLockCode)};
}

} // namespace dd
