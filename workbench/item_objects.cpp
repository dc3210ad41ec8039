/*
 * Keeps declared items in the order they were declared and indexes them by name and kind, so that
 * references the host made itself can find their item.
 */
#include "workbench/item_objects.h"

namespace wb {

std::pair<std::string, std::int32_t> refOf(const host::Ptr<host::ItemRef>& ref) {
    if (const auto* own = dynamic_cast<const ItemRefObject*>(ref.get()))
        return {own->name(), own->kind()};
    // A reference of any other class reads as an empty name and kind -1.
    return {"", -1};
}

void ItemListObject::Add(host::Ptr<host::ItemAttrs> item) {
    record("Add", item);
    auto stored = std::dynamic_pointer_cast<StoredItem>(item);
    if (!stored) throw host::Error(host::kInvalidArgument, "ItemList.Add", "not an item of this host");
    items_.push_back(stored);
    // Every added item stays in items_, duplicates included; only the index keeps the first item
    // for each name and kind.
    auto& kinds = byName_[stored->name()];
    for (const auto& [kind, first] : kinds)
        if (kind == stored->kind()) return; // the first declared stands
    kinds.emplace_back(stored->kind(), stored);
}

host::Ptr<host::ItemAttrs> ItemListObject::Find(host::Ptr<host::ItemRef> ref) {
    record("Find", ref);
    auto [name, kind] = refOf(ref);
    return find(name, kind);
}

std::shared_ptr<StoredItem> ItemListObject::find(const std::string& name, std::int32_t kind) const {
    const auto named = byName_.find(name);
    if (named == byName_.end()) return nullptr;
    for (const auto& [itemKind, item] : named->second)
        if (itemKind == kind) return item;
    return nullptr;
}

} // namespace wb
