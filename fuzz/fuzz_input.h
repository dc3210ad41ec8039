#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <span>
#include <string>
#include <string_view>

namespace fuzz {

// The fuzzer's bytes, taken from the front: choices first, the rest as data.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : bytes_(data, size) {}

    std::uint8_t byte() {
        if (bytes_.empty()) return 0;
        const auto b = bytes_.front();
        bytes_ = bytes_.subspan(1);
        return b;
    }
    template <class T> T pick(std::span<const T> choices) { return choices[byte() % choices.size()]; }
    template <class T> T raw() {
        T value{};
        const auto n = std::min(sizeof(T), bytes_.size());
        std::memcpy(&value, bytes_.data(), n);
        bytes_ = bytes_.subspan(n);
        return value;
    }
    std::span<const std::uint8_t> take(std::size_t n) {
        const auto taken = bytes_.first(std::min(n, bytes_.size()));
        bytes_ = bytes_.subspan(taken.size());
        return taken;
    }
    std::span<const std::uint8_t> rest() { return take(bytes_.size()); }
    std::string restAsText() {
        const auto r = rest();
        return std::string(r.begin(), r.end());
    }

private:
    std::span<const std::uint8_t> bytes_;
};

// A broken oracle: says what and stops the run, which the fuzzer reports
// with the input that did it.
[[noreturn]] inline void fail(std::string_view what) {
    std::cerr << "oracle: " << what << "\n";
    std::abort();
}

inline void check(bool holds, std::string_view what) {
    if (!holds) fail(what);
}

// An error line the user would see: one line, and short whatever the input.
inline void checkMessage(std::string_view message) {
    check(message.find('\n') == std::string_view::npos, "an error message spans lines");
    check(message.size() <= 600, "an error message quotes too much of the input");
}

} // namespace fuzz
