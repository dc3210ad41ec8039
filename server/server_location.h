#pragma once

#include <string>

namespace dd {

// The full path of the folder the server binary was loaded from, without a
// trailing separator.
std::string serverFolder();

} // namespace dd
