/*
 * Finds this module's handle and path, hands out type information from the type library embedded
 * in it, and counts the objects it serves that are alive.
 */
#include "win32/com/module.h"

#include <atomic>
#include <map>
#include <mutex>

namespace ddcom {

namespace {

std::atomic<long> live{0};

struct IidLess {
    // Any strict total order will do for the map; comparing the raw bytes gives one.
    bool operator()(const IID& a, const IID& b) const { return memcmp(&a, &b, sizeof a) < 0; }
};

} // namespace

HMODULE thisModule() {
    HMODULE module = nullptr;
    // The address of a function of this module finds the module whether it is an executable or a
    // library, and no reference is taken, so nothing has to free it.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&thisModule), &module);
    return module;
}

std::wstring modulePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(thisModule(), path.data(),
                                                static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        // A full buffer means the path may be cut short, so the buffer grows from MAX_PATH 260 to
        // 520, then 1040.
        path.resize(path.size() * 2);
    }
}

ITypeInfo* typeInfo(REFIID iid) {
    static std::mutex guard;
    static ITypeLib* library = nullptr;
    static std::map<IID, ITypeInfo*, IidLess> infos;
    const std::lock_guard lock(guard);
    if (!library && FAILED(LoadTypeLibEx(modulePath().c_str(), REGKIND_NONE, &library)))
        return nullptr;
    // The cache keeps one reference to each entry, and callers that hand one out add their own. An
    // entry that is still null is looked up again on the next call.
    auto& info = infos[iid];
    if (!info) library->GetTypeInfoOfGuid(iid, &info);
    return info;
}

void objectCreated() { ++live; }
void objectDestroyed() { --live; }
long liveObjects() { return live; }

} // namespace ddcom
