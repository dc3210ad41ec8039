#pragma once

#include <cstdint>
#include <vector>

#include "host/error.h"
#include "workbench/recorder.h"

namespace wb {

// A host object that logs every operation called on it under its class name.
template <class Interface>
class HostObject : public Interface {
public:
    explicit HostObject(Recorder& recorder) : recorder_(recorder) {}

protected:
    template <class... Args>
    void record(std::string_view member, const Args&... args) const {
        recorder_.record(className<Interface>(), member, args...);
    }

    Recorder& recorder_;
};

// Places an entry as the host's lists do: before and after are 1-based
// positions, 0 meaning none; with neither the entry is appended.
template <class T>
void insertAt(std::vector<T>& list, T entry, std::int32_t before, std::int32_t after,
              const char* operation) {
    const auto size = static_cast<std::int32_t>(list.size());
    if (before != 0 && after != 0)
        throw host::Error(host::kInvalidArgument, operation, "both before and after given");
    if (before < 0 || after < 0 || before > size || after > size) {
        // An empty list takes "ahead of every entry" as its first entry.
        if (!(size == 0 && before == 1 && after == 0))
            throw host::Error(host::kInvalidArgument, operation, "position out of range");
    }
    if (before > 0) list.insert(list.begin() + (before - 1), std::move(entry));
    else if (after > 0) list.insert(list.begin() + after, std::move(entry));
    else list.push_back(std::move(entry));
}

} // namespace wb
