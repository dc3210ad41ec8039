#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace host {

// A failure raised across the host boundary: an error number, the name of
// the operation that raised it and a description.
class Error : public std::runtime_error {
public:
    Error(std::int32_t number, std::string source, const std::string& description)
        : std::runtime_error(description), number_(number), source_(std::move(source)) {}

    std::int32_t number() const { return number_; }
    const std::string& source() const { return source_; }
    std::string description() const { return what(); }

private:
    std::int32_t number_;
    std::string source_;
};

inline constexpr std::int32_t kInvalidArgument = -2147024809; // 0x80070057

} // namespace host
