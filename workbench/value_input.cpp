/*
 * Turns text typed for a variable into a host value and checks it against the variable's hart
 * field type. parseValue chooses between text and a number from the type code and the shape of the
 * text, and turns whole decimals that fit in 32 bits into integers. misfit asks the codec whether
 * a value encodes and, if it does not, describes what the type takes. declaredVariable reads types
 * from one store, declared on first use and shared behind a mutex.
 */
#include "workbench/value_input.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <mutex>

#include "common/item_kind.h"
#include "workbench/input_text.h"
#include "workbench/transaction_fields.h"
#include "workbench/variable_objects.h"
#include "workbench/workbench.h"

namespace wb {

namespace {

std::size_t digitsAt(std::string_view text, std::size_t i) {
    std::size_t n = 0;
    while (i + n < text.size() && text[i + n] >= '0' && text[i + n] <= '9') ++n;
    return n;
}

std::size_t signAt(std::string_view text, std::size_t i) {
    return i < text.size() && (text[i] == '+' || text[i] == '-') ? 1 : 0;
}

// [+-] digits [. digits] or [+-] . digits, then [eE [+-] digits].
bool isDecimalNumber(std::string_view text) {
    std::size_t i = signAt(text, 0);
    const auto whole = digitsAt(text, i);
    i += whole;
    std::size_t fraction = 0;
    if (i < text.size() && text[i] == '.') {
        fraction = digitsAt(text, i + 1);
        i += 1 + fraction;
    }
    // A number needs at least one digit on one side of the point: "." and "+" fail, while "5." and
    // ".5" pass.
    if (whole + fraction == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        i += 1 + signAt(text, i + 1);
        const auto exponent = digitsAt(text, i);
        // An exponent mark must be followed by digits, so "1e" and "1e+" fail.
        if (exponent == 0) return false;
        i += exponent;
    }
    return i == text.size();
}

// Whether a decimal number (isDecimalNumber) is exactly a whole number, read
// from its digits: 1e-400 is not, although it rounds to 0 as a double.
bool isExactlyWhole(std::string_view text) {
    std::size_t i = signAt(text, 0);
    std::string digits;
    std::int64_t fractionDigits = 0;
    // Digits are collected without the sign and the point, counting those after the point, so the
    // number equals the digits times ten to the power of the exponent minus fractionDigits.
    for (bool inFraction = false; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
        if (text[i] == '.') {
            inFraction = true;
            continue;
        }
        digits += text[i];
        if (inFraction) ++fractionDigits;
    }
    std::int64_t exponent = 0;
    if (i < text.size()) {
        // Reading text[i + 1] relies on the caller having passed isDecimalNumber, which guarantees
        // digits after the mark.
        const bool negative = text[i + 1] == '-';
        // Far beyond any double: only the sign still matters.
        for (i += 1 + signAt(text, i + 1); i < text.size(); ++i)
            exponent = std::min<std::int64_t>(exponent * 10 + (text[i] - '0'), 1'000'000'000);
        if (negative) exponent = -exponent;
    }
    const auto last = digits.find_last_not_of('0');
    if (last == std::string::npos) return true; // zero
    const auto trailingZeros = static_cast<std::int64_t>(digits.size() - 1 - last);
    // For example, "12.50e1" gives the digits "1250", two fraction digits, exponent 1 and one
    // trailing zero: 1 - 2 + 1 = 0, so it is whole (125). "1.5" gives 0 - 1 + 0, which is below
    // zero, so it is not whole.
    return exponent - fractionDigits + trailingZeros >= 0;
}

bool isTextType(std::int32_t code) {
    return code == hart::kAscii || code == hart::kPackedAscii || code == hart::kDate;
}

std::string typeDescription(hart::FieldType type, std::size_t width) {
    const auto size = std::to_string(type.size);
    switch (type.code) {
    case hart::kFloat: return "a number within single precision";
    case hart::kDate: return "a date DD/MM/YYYY from 01/01/1900 to 31/12/2155";
    case hart::kAscii: return "a text of at most " + size + " ISO Latin-1 characters";
    case hart::kPackedAscii:
        return "a text of at most " + size + " characters from the packed set (space to '_', letters in either case)";
    case hart::kInteger: {
        // For example, width 2 gives high = 32767, so the range reads -32768 to 32767.
        const auto high = (std::int64_t{1} << (8 * width - 1)) - 1;
        return "a whole number from " + std::to_string(-high - 1) + " to " + std::to_string(high);
    }
    // Any other code is described as unsigned: width 1 reads 0 to 255.
    default: return "a whole number from 0 to " + std::to_string((std::int64_t{1} << (8 * width)) - 1);
    }
}

} // namespace

bool isDecimalInteger(std::string_view text) {
    const auto sign = signAt(text, 0);
    const auto digits = digitsAt(text, sign);
    // Only a sign and digits are allowed, with at least one digit: "-12" passes, while "1.0" and
    // "" fail.
    return digits > 0 && sign + digits == text.size();
}

const VariableObject* declaredVariable(const std::string& variable) {
    static Workbench store;
    // The comma expression runs declareAll only once, on the first call, under the language's
    // once-only initialization of function statics.
    static const bool declared = (store.declareAll(), true);
    (void)declared;
    // Devices worked in parallel check their values against the one store.
    static std::mutex evaluating;
    // The lock serializes the lookup and the evaluation on the one shared store.
    std::lock_guard lock(evaluating);
    auto object = store.find<VariableObject>(variable, dd::kVariable);
    if (!object) return nullptr;
    store.ensureEvaluated(*object);
    return object.get();
}

hart::FieldType declaredType(const std::string& variable) {
    const auto* object = declaredVariable(variable);
    // An unknown variable gives a default FieldType.
    return object ? fieldTypeOf(*object) : hart::FieldType{};
}

host::Variant parseValue(std::string_view text, hart::FieldType type) {
    if (!isUtf8(text)) throw UsageError("the value " + inQuotes(text) + " is not UTF-8 text");
    // Empty text becomes the empty value before any type is considered.
    if (text.empty()) return {};
    // Under a text type every input stays text, even "12"; under other types, text that is not a
    // decimal number is also passed on as text.
    if (isTextType(type.code) || !isDecimalNumber(text)) return std::string(text);
    const std::string number(text);
    const double value = std::strtod(number.c_str(), nullptr);
    if (!std::isfinite(value)) throw UsageError("the number " + inQuotes(text) + " is beyond the range of a double");
    // For integer types, wholeness is read from the digits, so "1e-400" is refused even though
    // strtod gives 0.
    if (hart::isIntegerType(type.code) && !isExactlyWhole(text))
        throw UsageError("the number " + inQuotes(text) + " is not a whole number");
    // For example, "42" becomes the 32-bit integer 42, while "42.0" and "3e9" stay doubles.
    if (isDecimalInteger(text) && value >= std::numeric_limits<std::int32_t>::min() &&
        value <= std::numeric_limits<std::int32_t>::max())
        return static_cast<std::int32_t>(value);
    return value;
}

std::optional<std::string> misfit(hart::FieldType type, const host::Variant& value) {
    const auto width = hart::fieldWidth(type);
    // No message is given for an empty value, for a type the codec gives no width, or for a value
    // that encodes. Otherwise the message reads, for example, "takes a whole number from 0 to
    // 255".
    if (value.isEmpty() || !width || hart::encodeField(type, value)) return std::nullopt;
    return "takes " + typeDescription(type, width.value());
}

} // namespace wb
