#include <iostream>

#include "tools/ddhost/cli.h"

int main(int argc, char** argv) {
    return ddhost::run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
