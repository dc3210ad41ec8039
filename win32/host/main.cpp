// ddhost.exe: the command line of ddhost as a Windows program.

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "tools/ddhost/cli.h"
#include "win32/com/text.h"

namespace {

// The arguments as UTF-8, whatever the code page of the console.
std::vector<std::string> arguments() {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> result;
    for (int i = 1; i < count; ++i) result.push_back(ddcom::toUtf8(wide[i]));
    LocalFree(wide);
    return result;
}

} // namespace

int main() {
    // Output as bytes: UTF-8 texts and "\n" line ends, as everywhere.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
        std::cerr << "ddhost: the component object model does not start\n";
        return 1;
    }
    int status = ddhost::run(arguments(), std::cout, std::cerr);
    // A full disk shows only when the last buffered bytes go out.
    if ((std::fflush(stdout) != 0 || std::ferror(stdout)) && status != 1) {
        std::cerr << "ddhost: cannot write standard output\n";
        status = 1;
    }
    CoUninitialize();
    return status;
}
