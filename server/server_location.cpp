/*
 * Finds the folder of the loaded server binary by asking the platform which module contains
 * serverFolder itself. Windows paths are converted to UTF-8 first.
 */
#include "server/server_location.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace dd {

namespace {

// For example, "/opt/a.so" gives "/opt", "/a.so" gives "/", "C:\s\a.dll" gives "C:\s", and "a.so"
// gives ".".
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
    // Using this function's address names the server library rather than the host executable. The
    // unchanged reference count means no handle needs releasing.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&serverFolder), &module);
    wchar_t path[32768];
    const DWORD length = GetModuleFileNameW(module, path, 32768);
    // Texts are UTF-8 everywhere in the server.
    const int size = WideCharToMultiByte(CP_UTF8, 0, path, static_cast<int>(length), nullptr, 0,
                                         nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, path, static_cast<int>(length), utf8.data(), size, nullptr,
                        nullptr);
    return folderOf(utf8);
#else
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&serverFolder), &info) == 0 || !info.dli_fname) return ".";
    return folderOf(info.dli_fname);
#endif
}

} // namespace dd
