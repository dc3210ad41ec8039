// server_check DLL: reads the server file back through the platform's own
// functions (resources, version block, type library, entry points) and
// reports every answer that differs from the server's identity. Exit status:
// the number of failed checks.

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "resources/identity.h"
#include "server.h"
#include "win32/tests/checks.h"

namespace {

// Counts the checks; main returns the number of failures.
Checks check;

// Widens each char to one wchar_t, so that the identity texts can be compared with the wide
// answers of the platform.
std::wstring wide(std::string_view ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// The bytes of a resource, empty when it is missing.
std::string_view resource(HMODULE module, LPCWSTR name, LPCWSTR type) {
    // A missing resource yields an empty view, which the callers' size checks then reject. The
    // view points into the loaded module and is valid only while that module stays loaded.
    HRSRC found = FindResourceW(module, name, type);
    if (!found) return {};
    const void* data = LockResource(LoadResource(module, found));
    return {static_cast<const char*>(data), SizeofResource(module, found)};
}

#pragma pack(push, 2)
// The layout of an icon group resource (type 14): a 6-byte header of three WORDs, then 14-byte
// entries. Packing to 2 keeps the DWORD and the trailing WORD where the resource has them, so a
// group with one entry is 20 bytes.
struct GroupIconEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
struct GroupIcon {
    WORD reserved, type, count;
    // Declared with one element, so it describes only the first entry.
    GroupIconEntry entries[1];
};
#pragma pack(pop)

void checkIcon(HMODULE module, int group, int size) {
    const std::string name = "icon group " + std::to_string(group);
    const auto directory = resource(module, MAKEINTRESOURCEW(group), MAKEINTRESOURCEW(14));
    // Expects the 6-byte header plus exactly one entry.
    check(directory.size() == 6 + sizeof(GroupIconEntry), name + " holds one image");
    // Returns before reading the entry when the directory is too short to hold one.
    if (directory.size() < 6 + sizeof(GroupIconEntry)) return;
    const auto* icon = reinterpret_cast<const GroupIcon*>(directory.data());
    const auto& entry = icon->entries[0];
    check(icon->count == 1 && entry.width == size && entry.height == size && entry.bitCount == 24,
          name + " lists one " + std::to_string(size) + " x " + std::to_string(size) + ", 24-bit image");
    // The entry's id names the image itself, a resource of type 3 (RT_ICON).
    const auto image = resource(module, MAKEINTRESOURCEW(entry.id), MAKEINTRESOURCEW(3));
    check(image.size() >= sizeof(BITMAPINFOHEADER), name + " has its image");
    if (image.size() < sizeof(BITMAPINFOHEADER)) return;
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(image.data());
    // An icon image's bitmap header counts both the colour image and its mask, so its height is
    // twice the icon's: 96 for a 48-pixel icon.
    check(header->biWidth == size && header->biHeight == 2 * size && header->biBitCount == 24,
          name + ": the image is " + std::to_string(size) + " x " + std::to_string(size) + ", 24 bits");
}

void checkIdentifierResource(HMODULE module, const wchar_t* name, const IID& expected) {
    // Type 10 is RT_RCDATA. The resource must hold a 4-byte length of 16 followed by the 16 bytes
    // of the identifier, 20 bytes in all.
    const auto bytes = resource(module, name, MAKEINTRESOURCEW(10));
    DWORD length = 0;
    // The length is read only when the size is right, so a shorter resource is never read past its
    // end.
    if (bytes.size() == 20) std::memcpy(&length, bytes.data(), 4);
    check(bytes.size() == 20 && length == 16 && std::memcmp(bytes.data() + 4, &expected, 16) == 0,
          "resource " + std::string(name, name + std::wcslen(name)) +
              " is the length 16 and the default interface identifier");
}

void checkTypeLibrary(const std::wstring& path) {
    ITypeLib* library = nullptr;
    // REGKIND_NONE loads the library from the file without registering it.
    check(SUCCEEDED(LoadTypeLibEx(path.c_str(), REGKIND_NONE, &library)), "type library 1 loads");
    // Without a library the remaining checks are skipped; the one failure above is already
    // counted.
    if (!library) return;
    TLIBATTR* attributes = nullptr;
    library->GetLibAttr(&attributes);
    check(IsEqualGUID(attributes->guid, LIBID_DDCKQM_H5AC30204) && attributes->wMajorVerNum == 1 &&
              attributes->wMinorVerNum == 0 && attributes->lcid == 0,
          "type library: its identifier, version 1.0, language neutral");
    library->ReleaseTLibAttr(attributes);
    // Each class paired with the interface the library must list as its first implemented type,
    // index 0.
    const std::pair<const CLSID*, const IID*> classes[] = {
        {&CLSID_KernelInformation, &IID__KernelInformation}, {&CLSID_DDDataModel, &IID__DDDataModel}};
    for (const auto& [classId, defaultInterface] : classes) {
        ITypeInfo* info = nullptr;
        HREFTYPE reference = 0;
        ITypeInfo* interfaceInfo = nullptr;
        TYPEATTR* attr = nullptr;
        // Each step runs only when the one before it succeeded. A pointer that was never obtained
        // stays null, so the releases below free exactly what was obtained.
        bool found = SUCCEEDED(library->GetTypeInfoOfGuid(*classId, &info)) &&
                     SUCCEEDED(info->GetRefTypeOfImplType(0, &reference)) &&
                     SUCCEEDED(info->GetRefTypeInfo(reference, &interfaceInfo)) &&
                     SUCCEEDED(interfaceInfo->GetTypeAttr(&attr));
        check(found && IsEqualIID(attr->guid, *defaultInterface),
              "type library: a class with its default interface");
        if (attr) interfaceInfo->ReleaseTypeAttr(attr);
        if (interfaceInfo) interfaceInfo->Release();
        if (info) info->Release();
    }
    library->Release();
}

// Reads one value of the string table for US English and Unicode (0409 and 04B0, that is code page
// 1200). present tells a missing key from an empty value.
std::wstring versionText(const std::string& block, const wchar_t* key, bool* present) {
    void* value = nullptr;
    UINT length = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + key;
    *present = VerQueryValueW(block.data(), path.c_str(), &value, &length);
    if (!*present || !value) return {};
    // wcsnlen stops at the first zero within the length VerQueryValueW gave, so a stored
    // terminator is not part of the text.
    return std::wstring(static_cast<const wchar_t*>(value), wcsnlen(static_cast<const wchar_t*>(value), length));
}

void checkVersion(const std::wstring& path) {
    DWORD ignored = 0;
    // The size is zero when the file has no version block; then only the block check fails and the
    // rest is skipped.
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    std::string block(size, '\0');
    check(size && GetFileVersionInfoW(path.c_str(), 0, size, block.data()), "version block");
    if (!size) return;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root path yields the fixed-size part of the version block.
    VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length);
    const auto& file = dd::identity::kFileVersion;
    const auto& product = dd::identity::kProductVersion;
    // The identity holds four version parts, most significant first, and MAKELONG takes the low
    // word first. The parts {1,4,188,39} therefore give 0x00010004 and 0x00BC0027.
    check(fixed && fixed->dwFileVersionMS == DWORD(MAKELONG(file[1], file[0])) &&
              fixed->dwFileVersionLS == DWORD(MAKELONG(file[3], file[2])),
          "fixed file version 1.4.188.39");
    check(fixed && fixed->dwProductVersionMS == DWORD(MAKELONG(product[1], product[0])) &&
              fixed->dwProductVersionLS == DWORD(MAKELONG(product[3], product[2])),
          "fixed product version 1.4.0.188");
    // Only the flags that the mask marks as valid are counted.
    check(fixed && fixed->dwFileType == VFT_DLL && fixed->dwFileOS == VOS__WINDOWS32 &&
              (fixed->dwFileFlags & fixed->dwFileFlagsMask) == 0,
          "a DLL for 32-bit Windows without flags");
    WORD* translation = nullptr;
    VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                   &length);
    // One translation entry is two WORDs, so a length of 4 means exactly one entry.
    check(translation && length == 4 && translation[0] == 0x0409 && translation[1] == 1200,
          "one string table, US English, Unicode");
    // OLESelfRegister must be present with an empty value, which the present flag makes checkable.
    const std::pair<const wchar_t*, std::string_view> texts[] = {
        {L"CompanyName", dd::identity::kManufacturerName},
        {L"ProductName", dd::identity::kDeviceName},
        {L"FileVersion", dd::identity::kFileVersionText},
        {L"ProductVersion", dd::identity::kProductVersionText},
        {L"InternalName", dd::identity::kLibraryName},
        {L"OriginalFilename", dd::identity::kServerFileName},
        {L"OLESelfRegister", ""}};
    for (const auto& [key, expected] : texts) {
        bool present = false;
        const std::wstring value = versionText(block, key, &present);
        check(present && value == wide(expected),
              "version text " + std::string(key, key + std::wcslen(key)) + " is \"" +
                  std::string(expected) + "\"");
    }
}

// The entry points by name, the class factories and the unloading rule:
// unloadable only without live objects and locks.
void checkEntryPoints(const std::wstring& path) {
    // A normal load, which runs the server's code, unlike the data-file load in main.
    HMODULE server = LoadLibraryW(path.c_str());
    check(server != nullptr, "the server loads");
    if (!server) return;
    using Entry = HRESULT(WINAPI*)();
    using GetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
    for (const char* name : {"DllRegisterServer", "DllUnregisterServer", "DllGetClassObject", "DllCanUnloadNow"})
        check(GetProcAddress(server, name) != nullptr, std::string("export ") + name);
    // The cast through void* converts GetProcAddress's function pointer to the entry's own type.
    auto canUnload = reinterpret_cast<Entry>(
        reinterpret_cast<void*>(GetProcAddress(server, "DllCanUnloadNow")));
    auto getClassObject = reinterpret_cast<GetClassObject>(
        reinterpret_cast<void*>(GetProcAddress(server, "DllGetClassObject")));
    if (!canUnload || !getClassObject) return;
    IClassFactory* factory = nullptr;
    // IID_IDispatch is passed as the class identifier, a class the server does not serve.
    check(getClassObject(IID_IDispatch, IID_IClassFactory, reinterpret_cast<void**>(&factory)) ==
              CLASS_E_CLASSNOTAVAILABLE,
          "no factory for another class");
    for (const CLSID* id : {&CLSID_KernelInformation, &CLSID_DDDataModel}) {
        check(SUCCEEDED(getClassObject(*id, IID_IClassFactory, reinterpret_cast<void**>(&factory))),
              "a class factory for each class");
        if (!factory) continue;
        // These checks run once for each class's factory: with nothing alive the server may
        // unload, while a lock or a live object keeps it loaded.
        check(canUnload() == S_OK, "unloadable with no object alive");
        factory->LockServer(TRUE);
        check(canUnload() == S_FALSE, "kept while locked");
        // The lock is removed before the object is created, so that only the object can keep the
        // server loaded in the next check.
        factory->LockServer(FALSE);
        IDispatch* object = nullptr;
        check(factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&object)) == S_OK,
              "the factory creates an object");
        check(canUnload() == S_FALSE, "kept while an object lives");
        if (object) object->Release();
        // The factory is still held here, and the check expects it not to keep the server loaded.
        check(canUnload() == S_OK, "unloadable once the object is gone");
        factory->Release();
        // Reset so that the next iteration's null test sees only what that iteration's call
        // returned.
        factory = nullptr;
    }
}

} // namespace

int main(int argc, char** argv) {
    // Exit status 2 for wrong usage, set apart from the count of failures.
    if (argc != 2) {
        std::fprintf(stderr, "usage: server_check DLL\n");
        return 2;
    }
    wchar_t full[MAX_PATH];
    const std::string given = argv[1];
    // A full path, so each load below takes this file and not one found on the search path.
    GetFullPathNameW(std::wstring(given.begin(), given.end()).c_str(), MAX_PATH, full, nullptr);
    const std::wstring path = full;
    // The type library and the class factories need COM initialized on this thread.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    // As a data file, the module's resources can be read without running its code.
    HMODULE data = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    check(data != nullptr, "the server file opens");
    if (data) {
        checkIcon(data, dd::identity::kManufacturerIconGroup, 32);
        checkIcon(data, dd::identity::kDeviceIconGroup, 48);
        // The buffer starts zeroed, so the text compares as empty when the string is missing.
        wchar_t text[64] = {};
        LoadStringW(data, dd::identity::kManufacturerStringId, text, 64);
        check(text == wide(dd::identity::kManufacturerString), "string 1000 is \"MARVIK+TOLSEN\"");
        checkIdentifierResource(data, L"_IID_DDDATAMODEL", IID__DDDataModel);
        checkIdentifierResource(data, L"_IID_KERNELINFORMATION", IID__KernelInformation);
        // The resource views point into this module and are not used after it is freed.
        FreeLibrary(data);
    }
    checkTypeLibrary(path);
    checkVersion(path);
    checkEntryPoints(path);
    CoUninitialize();
    return check.summary();
}
