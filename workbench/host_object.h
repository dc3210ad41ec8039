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
              std::string_view listClass) {
    const std::string operation = std::string(listClass) + ".Add";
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

// A host list that appends every entry.
template <class Interface, class Entry>
class AppendList : public HostObject<Interface> {
public:
    using HostObject<Interface>::HostObject;
    void Add(Entry entry) override {
        this->record("Add", entry);
        entries.push_back(std::move(entry));
    }
    std::vector<Entry> entries;
};

// A host list whose Add places the entry by its before and after arguments.
template <class Interface, class Entry>
class PositionedList : public HostObject<Interface> {
public:
    using HostObject<Interface>::HostObject;
    void Add(Entry entry, std::int32_t before, std::int32_t after) override {
        this->record("Add", entry, before, after);
        insertAt(entries, std::move(entry), before, after, className<Interface>());
    }
    std::vector<Entry> entries;
};

// A positioned list that also hands out its entries, counted from 1.
template <class Interface, class Entry>
class CountedList final : public PositionedList<Interface, Entry> {
public:
    using PositionedList<Interface, Entry>::PositionedList;
    std::int32_t Count() const override {
        this->record("Count");
        return static_cast<std::int32_t>(this->entries.size());
    }
    Entry Item(std::int32_t index) const override {
        this->record("Item", index);
        if (index < 1 || index > static_cast<std::int32_t>(this->entries.size()))
            throw host::Error(host::kInvalidArgument, std::string(className<Interface>()) + ".Item",
                              "index out of range");
        return this->entries[static_cast<std::size_t>(index - 1)];
    }
};

} // namespace wb
