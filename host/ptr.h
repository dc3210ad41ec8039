#pragma once

#include <memory>

namespace host {

// A counted reference to a host object; null where the host has no object.
template <class T> using Ptr = std::shared_ptr<T>;

} // namespace host
