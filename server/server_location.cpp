#include "server/server_location.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace dd {

namespace {

std::string folderOf(std::string path) {
    const auto separator = path.find_last_of("/\\");
    if (separator == std::string::npos) return ".";
    if (separator == 0) return path.substr(0, 1); // the root keeps its one separator
    return path.substr(0, separator);
}

} // namespace

std::string serverFolder() {
#ifdef _WIN32
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&serverFolder), &module);
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
    return folderOf(std::string(path, length));
#else
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&serverFolder), &info) == 0 || !info.dli_fname) return ".";
    return folderOf(info.dli_fname);
#endif
}

} // namespace dd
