#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace ddhost {

// Runs the command line (without the program name); returns the exit status:
// 0 done, 2 bad input, 1 a failure of the host or server.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace ddhost
