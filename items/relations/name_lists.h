#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace dd {

// Fixed lists of variable names, put together at compile time so that a list
// made of other lists is written once and stays in step with them.
template <std::size_t N>
using Names = std::array<std::string_view, N>;

template <std::size_t... N>
constexpr Names<(N + ...)> joined(const Names<N>&... parts) {
    Names<(N + ...)> all{};
    auto at = all.begin();
    ((at = std::copy(parts.begin(), parts.end(), at)), ...);
    return all;
}

template <std::size_t Count, std::size_t N>
constexpr Names<N - Count> withoutFirst(const Names<N>& names) {
    static_assert(Count <= N);
    Names<N - Count> rest{};
    std::copy(names.begin() + Count, names.end(), rest.begin());
    return rest;
}

} // namespace dd
