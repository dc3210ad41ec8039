#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include <unistd.h>

#include "tools/ddhost/cli.h"

int main(int argc, char** argv) {
    int status = ddhost::run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
    // A full disk shows only when the last buffered bytes go out or the
    // descriptor closes; run() has reported a failure it saw itself.
    const bool written = std::fflush(stdout) == 0 && !std::ferror(stdout);
    if ((!written || close(STDOUT_FILENO) != 0) && status != 1) {
        std::cerr << "ddhost: cannot write standard output: " << std::strerror(errno) << "\n";
        status = 1;
    }
    return status;
}
