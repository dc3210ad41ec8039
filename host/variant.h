/*
 * Wraps a std::variant of seven alternatives for values crossing the host boundary, with kind()
 * naming the alternative and toNumber() folding numbers and booleans into a double.
 */
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace host {

// The value kinds a host hands across the boundary: current values of
// variables and other variant attributes.
enum class VariantKind { Empty, UInt8, Int16, Int32, Double, Text, Bool };

class Variant {
public:
    Variant() = default;
    Variant(std::uint8_t v) : value_(v) {}
    Variant(std::int16_t v) : value_(v) {}
    Variant(std::int32_t v) : value_(v) {}
    Variant(double v) : value_(v) {}
    Variant(std::string v) : value_(std::move(v)) {}
    // Without this overload a string literal would convert to bool, a standard conversion
    // preferred over the user-defined one to std::string.
    Variant(const char* v) : value_(std::string(v)) {}
    Variant(bool v) : value_(v) {}

    // VariantKind must list its members in the same order as the alternatives of value_, since
    // index() is cast straight to it: index 0 is Empty and index 6 is Bool.
    VariantKind kind() const { return static_cast<VariantKind>(value_.index()); }
    bool isEmpty() const { return kind() == VariantKind::Empty; }
    bool isNumber() const;

    // Numeric value of a number or a boolean (true is -1); 0 for anything else.
    double toNumber() const;

    template <class T> const T* get() const { return std::get_if<T>(&value_); }

    // Compares the alternative first, so Int16 5 and Int32 5 are unequal.
    friend bool operator==(const Variant&, const Variant&) = default;

private:
    std::variant<std::monostate, std::uint8_t, std::int16_t, std::int32_t, double, std::string, bool>
        value_;
};

inline bool Variant::isNumber() const {
    switch (kind()) {
    case VariantKind::UInt8:
    case VariantKind::Int16:
    case VariantKind::Int32:
    case VariantKind::Double: return true;
    default: return false;
    }
}

inline double Variant::toNumber() const {
    switch (kind()) {
    case VariantKind::UInt8: return *get<std::uint8_t>();
    case VariantKind::Int16: return *get<std::int16_t>();
    case VariantKind::Int32: return *get<std::int32_t>();
    case VariantKind::Double: return *get<double>();
    case VariantKind::Bool: return *get<bool>() ? -1.0 : 0.0;
    default: return 0.0;
    }
}

} // namespace host
