/*
 * Two small local objects the host hands out, each logging its calls: a byte text of bounded size,
 * and a collection of references kept in the order they were added, under unique keys.
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/builtins.h"
#include "workbench/host_object.h"

namespace wb {

class CharArrayObject final : public HostObject<host::CharArray> {
public:
    using HostObject::HostObject;
    void SetSize(std::int32_t n) override {
        record("SetSize", n);
        // A negative size becomes 0, and any text longer than the new size is cut.
        size = n < 0 ? 0 : n;
        if (text.size() > static_cast<std::size_t>(size)) text.resize(static_cast<std::size_t>(size));
    }
    std::string Text() const override {
        record("Text");
        return text;
    }
    // Keeps as many bytes as the array holds.
    void SetText(const std::string& t) override {
        record("SetText", t);
        // Before any SetSize the size is 0, so nothing is kept; the cut counts bytes and may split
        // a multi-byte character.
        text = t.substr(0, static_cast<std::size_t>(size));
    }
    std::uint8_t Byte(std::int32_t index) const override {
        record("Byte", index);
        // An index out of range reads as 0 instead of throwing.
        if (index < 0 || index >= static_cast<std::int32_t>(text.size())) return 0;
        return static_cast<std::uint8_t>(text[static_cast<std::size_t>(index)]);
    }

    std::int32_t size = 0;
    std::string text;
};

class KeyedCollectionObject final : public HostObject<host::KeyedCollection> {
public:
    using HostObject::HostObject;
    void Add(const std::string& key, const host::LocalRef& value) override {
        // The key is logged before the duplicate check, so an Add that is refused still appears in
        // the log.
        record("Add", key);
        for (const auto& entry : entries)
            if (entry.first == key)
                throw host::Error(host::kInvalidArgument, "KeyedCollection.Add", "key already present");
        entries.emplace_back(key, value);
    }
    std::int32_t Count() const override {
        record("Count");
        return static_cast<std::int32_t>(entries.size());
    }
    std::vector<std::pair<std::string, host::LocalRef>> entries;
};

} // namespace wb
