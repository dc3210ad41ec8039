// regtlib [/u] FILE: registers the type library in FILE (a .tlb, or a
// program or library that carries one as resource TYPELIB 1), or with /u
// removes its registration.

#include <windows.h>
#include <oleauto.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>

// Returns 0 on success; 1 when loading, reading or registering fails; 2 for wrong usage or a path
// that cannot be made full.
int run(int count, wchar_t** arguments) {
    // With /u the arguments are the program, /u and FILE; without it they are the program and
    // FILE, so the file is always the last argument.
    const bool unregister = count == 3 && std::wcscmp(arguments[1], L"/u") == 0;
    if (count != 2 && !unregister) {
        std::fprintf(stderr, "usage: regtlib [/u] FILE\n");
        return 2;
    }
    wchar_t path[MAX_PATH];
    // RegisterTypeLib records this full path, so the registration does not depend on the current
    // directory.
    if (!GetFullPathNameW(arguments[count - 1], MAX_PATH, path, nullptr)) return 2;
    ITypeLib* library = nullptr;
    HRESULT result = LoadTypeLibEx(path, REGKIND_NONE, &library);
    if (SUCCEEDED(result)) {
        if (unregister) {
            TLIBATTR* attributes = nullptr;
            result = library->GetLibAttr(&attributes);
            if (SUCCEEDED(result)) {
                // Unregistering takes the identifier, version, locale and system kind, all read
                // from the library itself.
                result = UnRegisterTypeLib(attributes->guid, attributes->wMajorVerNum,
                                           attributes->wMinorVerNum, attributes->lcid,
                                           attributes->syskind);
                library->ReleaseTLibAttr(attributes);
            }
        } else {
            result = RegisterTypeLib(library, path, nullptr);
        }
        library->Release();
    }
    if (FAILED(result)) {
        std::fprintf(stderr, "regtlib: %s failed: 0x%08lX\n", unregister ? "unregistering" : "registering",
                     static_cast<unsigned long>(result));
        return 1;
    }
    return 0;
}

int main() {
    int count = 0;
    // Wide arguments, so paths outside the narrow code page reach LoadTypeLibEx unchanged.
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    const int status = run(count, arguments);
    LocalFree(arguments);
    return status;
}
