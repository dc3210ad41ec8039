/*
 * Produces a JSON export of the workbench. First every declared item of the kinds in kindBlocks()
 * is evaluated by running the named host operations on it. Then the export writes the server's
 * information, the caller's state, the declared names and one object per kind of item, and finally
 * the trace. The per-kind helpers reach the concrete objects through dynamic casts. An object of
 * another type becomes null, an empty array or a skipped entry, and an unset optional attribute
 * leaves its key out entirely.
 */
#include "workbench/export.h"

#include "common/item_kind.h"
#include "resources/identity.h"
#include "workbench/array_objects.h"
#include "workbench/command_objects.h"
#include "workbench/menu_objects.h"
#include "workbench/operations.h"
#include "workbench/server_connection.h"
#include "workbench/variable_objects.h"

namespace wb {

namespace {

// Yields null when the object is null or not of the Object type; every caller treats that as
// absent.
template <class Object, class Interface>
std::shared_ptr<Object> own(const host::Ptr<Interface>& object) {
    return std::dynamic_pointer_cast<Object>(object);
}

// Writes the key only when the optional holds a value, so the JSON separates "not set" (no key)
// from a value.
template <class T>
void putIf(Json& json, const char* key, const std::optional<T>& value) {
    if (value) json[key] = *value;
}

Json refJson(const host::Ptr<host::ItemRef>& ref) {
    if (!ref) return nullptr;
    auto [name, kind] = refOf(ref);
    // A reference becomes a two-element array [name, kind]; a null reference becomes JSON null.
    return Json::array({name, kind});
}

Json refNameJson(const host::Ptr<host::ItemRef>& ref) {
    if (!ref) return nullptr;
    return refOf(ref).first;
}

// Lists only the bits mapped to true, in the map's ascending key order: {0:true, 3:false, 5:true}
// gives [0, 5].
Json bitsSet(const std::map<std::int32_t, bool>& bits) {
    Json list = Json::array();
    for (const auto& [bit, on] : bits)
        if (on) list.push_back(bit);
    return list;
}

Json refNames(const std::vector<host::Ptr<host::ItemRef>>& refs) {
    Json list = Json::array();
    for (const auto& ref : refs) list.push_back(refNameJson(ref));
    return list;
}

Json refListNames(const host::Ptr<host::ItemRefList>& list) {
    if (auto refs = own<ItemRefListObject>(list)) return refNames(refs->entries);
    return nullptr;
}

Json relationItems(const std::optional<host::Ptr<host::RelationItemList>>& list) {
    if (!list) return nullptr;
    // The list is null both when the optional is empty and when the held list is not a
    // RelationItemListObject.
    if (auto refs = own<RelationItemListObject>(*list)) return refNames(refs->entries);
    return nullptr;
}

Json enumJson(const KeyedEntries<host::EnumEntry>& entries) {
    Json list = Json::array();
    for (const auto& [value, entry] : entries.entries) {
        Json e;
        // "value" is always written; description and help appear only when the entry is an
        // EnumEntryObject that has them.
        e["value"] = value;
        if (auto o = own<EnumEntryObject>(entry)) {
            putIf(e, "description", o->description);
            putIf(e, "help", o->help);
        }
        list.push_back(std::move(e));
    }
    return list;
}

Json outputClassesJson(const host::Ptr<host::OutputClassList>& list) {
    Json classes = Json::array();
    auto o = own<OutputClassListObject>(list);
    if (!o) return classes;
    for (const auto& c : o->entries) {
        auto oc = own<OutputClassObject>(c);
        if (!oc) continue;
        Json j;
        putIf(j, "kind", oc->kind);
        // Flag 0 is exported as "manual" and flag 1 as "bad", each only when the map has that key;
        // other flags are dropped.
        if (oc->flags.count(0)) j["manual"] = oc->flags.at(0);
        if (oc->flags.count(1)) j["bad"] = oc->flags.at(1);
        classes.push_back(std::move(j));
    }
    return classes;
}

Json bitEnumJson(const KeyedEntries<host::BitEnumEntry>& entries) {
    Json list = Json::array();
    for (const auto& [bit, entry] : entries.entries) {
        Json e;
        e["value"] = bit;
        auto o = own<BitEnumEntryObject>(entry);
        if (o) {
            putIf(e, "description", o->description);
            putIf(e, "help", o->help);
            if (o->statusClasses) {
                auto set = own<StatusClassSetObject>(*o->statusClasses);
                // status_classes is null when the set is not a StatusClassSetObject, and
                // output_classes then stays absent.
                e["status_classes"] = set ? bitsSet(set->bits) : Json(nullptr);
                if (set && set->outputClasses) e["output_classes"] = outputClassesJson(*set->outputClasses);
            }
        }
        list.push_back(std::move(e));
    }
    return list;
}

Json typeJson(const VariableTypeObject& t) {
    Json j = Json::object();
    putIf(j, "code", t.code);
    putIf(j, "size", t.size);
    if (t.factor) j["factor"] = valueJson(*t.factor);
    putIf(j, "option", t.option);
    putIf(j, "display_format", t.displayFormat);
    putIf(j, "edit_format", t.editFormat);
    // Only the limit at index 0 of the minimum and maximum maps is exported; any further limits
    // are left out.
    if (t.minValues.count(0)) j["min"] = valueJson(t.minValues.at(0));
    if (t.maxValues.count(0)) j["max"] = valueJson(t.maxValues.at(0));
    putIf(j, "highest_value", t.highestValue);
    putIf(j, "highest_bit", t.highestBit);
    if (!t.enums.entries.empty()) j["enum"] = enumJson(t.enums);
    if (!t.bitEnums.entries.empty()) j["bit_enum"] = bitEnumJson(t.bitEnums);
    if (t.indexedArray) {
        auto array = std::dynamic_pointer_cast<StoredItem>(*t.indexedArray);
        // The indexed array is exported by its name, or as null when the held item is not a
        // StoredItem.
        j["indexed_array"] = array ? Json(array->name()) : Json(nullptr);
    }
    if (t.indexValues) {
        Json values = Json::array();
        if (auto list = own<ValueListObject>(*t.indexValues))
            for (const auto& v : list->values) values.push_back(valueJson(v));
        // index_values is an empty array when the list is not a ValueListObject.
        j["index_values"] = std::move(values);
    }
    return j;
}

Json variableJson(const VariableObject& v) {
    Json j = Json::object();
    putIf(j, "label", v.label);
    putIf(j, "help", v.help);
    putIf(j, "constant_unit", v.constantUnit);
    if (auto flags = own<ClassFlagsObject>(v.classFlags); flags && !flags->bits.empty())
        j["class_bits"] = bitsSet(flags->bits);
    if (!v.handling.empty()) {
        auto flag = [&](std::int32_t f) { return v.handling.count(f) ? v.handling.at(f) : false; };
        // Handling flag 0 is "write" and 1 is "read"; a flag missing from a non-empty map counts
        // as false.
        j["handling"] = {{"write", flag(0)}, {"read", flag(1)}};
    }
    putIf(j, "validity", v.validity);
    // The type is exported only when touched() reports it was evaluated, so an unevaluated type
    // leaves no "type" key.
    if (auto type = own<VariableTypeObject>(v.type); type && type->touched()) j["type"] = typeJson(*type);
    const std::pair<const char*, const std::optional<host::Ptr<host::ItemRefList>>*> actions[] = {
        {"pre_edit_actions", &v.preEdit},   {"post_edit_actions", &v.postEdit},
        {"post_read_actions", &v.postRead}, {"pre_write_actions", &v.preWrite},
        {"post_write_actions", &v.postWrite}};
    for (const auto& [key, list] : actions)
        if (*list) j[key] = refListNames(**list);
    return j;
}

Json dataItemsJson(const std::optional<host::Ptr<host::DataItemList>>& list) {
    Json items = Json::array();
    auto o = list ? own<DataItemListObject>(*list) : nullptr;
    if (!o) return items;
    for (const auto& item : o->entries) {
        auto d = own<DataItemObject>(item);
        if (!d) continue;
        Json j;
        putIf(j, "type", d->type);
        putIf(j, "value", d->value);
        if (d->ref) j["ref"] = refNameJson(*d->ref);
        putIf(j, "mask", d->mask);
        // "info" appears only when it is set and true; false and unset both leave it out.
        if (d->info && *d->info) j["info"] = true;
        items.push_back(std::move(j));
    }
    return items;
}

Json commandJson(const CommandObject& c) {
    Json j = Json::object();
    putIf(j, "number", c.number);
    putIf(j, "operation", c.operation);
    Json transactions = Json::array();
    for (const auto& t : c.transactions->entries) {
        auto o = own<TransactionObject>(t);
        if (!o) continue;
        Json tj;
        putIf(tj, "number", o->number);
        tj["request"] = dataItemsJson(o->request);
        tj["reply"] = dataItemsJson(o->reply);
        transactions.push_back(std::move(tj));
    }
    // "transactions" is omitted when no entry is a TransactionObject, while "response_codes" below
    // is written, possibly empty, whenever the list is set.
    if (!transactions.empty()) j["transactions"] = std::move(transactions);
    if (c.responseCodes) {
        Json codes = Json::array();
        if (auto list = own<ResponseCodeListObject>(*c.responseCodes))
            for (const auto& code : list->entries)
                if (auto r = own<ResponseCodeObject>(code)) {
                    Json rj;
                    putIf(rj, "value", r->value);
                    putIf(rj, "type", r->type);
                    putIf(rj, "description", r->description);
                    putIf(rj, "help", r->help);
                    codes.push_back(std::move(rj));
                }
        j["response_codes"] = std::move(codes);
    }
    return j;
}

Json menuJson(const MenuObject& m) {
    Json j = Json::object();
    putIf(j, "label", m.label);
    if (m.items) {
        Json items = Json::array();
        if (auto list = own<MenuItemListObject>(*m.items))
            for (const auto& item : list->entries)
                if (auto mi = own<MenuItemObject>(item)) {
                    // A menu item without a reference exports "ref" as null through
                    // value_or(nullptr).
                    items.push_back({{"ref", refJson(mi->ref.value_or(nullptr))},
                                     {"qualifiers", bitsSet(mi->qualifiers)}});
                }
        j["items"] = std::move(items);
    }
    return j;
}

Json methodJson(const MethodObject& m) {
    Json j = Json::object();
    putIf(j, "label", m.label);
    putIf(j, "help", m.help);
    // Like the variable's class_bits, this can be [] when only false bits are recorded.
    if (!m.classFlags->bits.empty()) j["class_bits"] = bitsSet(m.classFlags->bits);
    return j;
}

Json arrayJson(const ArrayObject& a) {
    Json j = Json::object();
    putIf(j, "help", a.help);
    if (a.elements) {
        Json elements = Json::array();
        if (auto list = own<ArrayElementListObject>(*a.elements))
            for (const auto& element : list->entries)
                if (auto e = own<ArrayElementObject>(element)) {
                    Json ej;
                    putIf(ej, "index", e->index);
                    if (e->ref) ej["ref"] = refJson(*e->ref);
                    putIf(ej, "description", e->description);
                    putIf(ej, "help", e->help);
                    elements.push_back(std::move(ej));
                }
        j["elements"] = std::move(elements);
    }
    return j;
}

Json collectionJson(const CollectionObject& c) {
    Json j = Json::object();
    putIf(j, "label", c.label);
    if (c.members) {
        Json members = Json::array();
        if (auto list = own<CollectionMemberListObject>(*c.members))
            for (const auto& member : list->entries)
                if (auto m = own<CollectionMemberObject>(member)) {
                    Json mj;
                    putIf(mj, "name", m->name);
                    if (m->ref) mj["ref"] = refJson(*m->ref);
                    putIf(mj, "description", m->description);
                    putIf(mj, "help", m->help);
                    members.push_back(std::move(mj));
                }
        j["members"] = std::move(members);
    }
    return j;
}

Json refreshJson(const RefreshRelationObject& r) {
    Json j = Json::object();
    if (r.refreshItems) j["refresh_items"] = relationItems(r.refreshItems);
    if (r.triggerItems) j["trigger_items"] = relationItems(r.triggerItems);
    return j;
}

Json unitJson(const UnitRelationObject& u) {
    Json j = Json::object();
    if (u.unitVariable) j["unit_variable"] = refNameJson(*u.unitVariable);
    if (u.dependentItems) j["dependent_items"] = relationItems(u.dependentItems);
    return j;
}

// The export's blocks of item kinds, in the order they are evaluated.
struct KindBlock {
    const char* key;
    std::int32_t kind;
    std::vector<const char*> operations;
};

const std::vector<KindBlock>& kindBlocks() {
    // The order is kept throughout: evaluateAll() runs arrays and collections before variables,
    // and exportJson() writes the blocks in this order.
    static const std::vector<KindBlock> blocks = {
        {"arrays", dd::kValueArray, {"ComputeArrayAttrs"}},
        {"collections", dd::kCollection, {"ComputeCollectionAttrs"}},
        {"variables", dd::kVariable, {"ComputeVarAttrs", "ComputeVarValidity"}},
        {"commands", dd::kCommand, {"ComputeCmdAttrs"}},
        {"menus", dd::kMenu, {"ComputeMenuAttrs"}},
        {"methods", dd::kMethod, {"ComputeMethodAttrs", "ComputeMethodValidity"}},
        {"refresh_relations", dd::kRefreshRelation, {"ComputeRefreshSpecifier"}},
        {"unit_relations", dd::kUnitRelation, {"ComputeUnitSpecifier"}},
    };
    return blocks;
}

// Names come in the store's item order, and repeats of a name are kept.
std::vector<std::string> declaredNames(Workbench& bench, std::int32_t kind) {
    std::vector<std::string> names;
    for (const auto& item : bench.items().items())
        if (item->kind() == kind) names.push_back(item->name());
    return names;
}

Json refPairs(const std::vector<host::Ptr<host::ItemRef>>& refs) {
    Json list = Json::array();
    for (const auto& ref : refs) list.push_back(refJson(ref));
    return list;
}

} // namespace

Json valueJson(const host::Variant& value) {
    switch (value.kind()) {
    case host::VariantKind::Empty: return nullptr;
    case host::VariantKind::Double: return *value.get<double>();
    case host::VariantKind::Text: return *value.get<std::string>();
    case host::VariantKind::Bool: return *value.get<bool>();
    // Every kind not listed above goes through toNumber() and is cast to a 64-bit integer.
    default: return static_cast<std::int64_t>(value.toNumber());
    }
}

Json serverJson() {
    const auto server = connectKernelInformation();
    const auto& info = *server;
    Json menus = Json::object();
    // Asks for standard menu entries 0 to 13 inclusive, giving the 14 keys "0" to "13".
    for (std::int32_t id = 0; id <= 13; ++id) menus[std::to_string(id)] = info.StdMenuEntry(id);
    return {{"library", dd::identity::kLibraryName},
            {"server_name", info.ServerName()},
            {"manufacturer", info.ManufacturerName()},
            {"device_name", info.DeviceName()},
            {"device_description", info.DeviceDescription()},
            {"version", info.GetLocalVersion()},
            {"external_help_file", info.ExternalHelpFile()},
            {"std_menu_entries", std::move(menus)}};
}

Json itemJson(const StoredItem& item) {
    // The first dynamic type that matches decides the shape; an item of no listed type gives an
    // empty object.
    if (auto* v = dynamic_cast<const VariableObject*>(&item)) return variableJson(*v);
    if (auto* c = dynamic_cast<const CommandObject*>(&item)) return commandJson(*c);
    if (auto* m = dynamic_cast<const MenuObject*>(&item)) return menuJson(*m);
    if (auto* m = dynamic_cast<const MethodObject*>(&item)) return methodJson(*m);
    if (auto* a = dynamic_cast<const ArrayObject*>(&item)) return arrayJson(*a);
    if (auto* c = dynamic_cast<const CollectionObject*>(&item)) return collectionJson(*c);
    if (auto* r = dynamic_cast<const RefreshRelationObject*>(&item)) return refreshJson(*r);
    if (auto* u = dynamic_cast<const UnitRelationObject*>(&item)) return unitJson(*u);
    return Json::object();
}

Json declaredJson(Workbench& bench) {
    Json relations = Json::array();
    for (const auto& item : bench.items().items())
        if (item->kind() == dd::kRefreshRelation || item->kind() == dd::kUnitRelation)
            relations.push_back(Json::array({item->name(), item->kind()}));
    return {{"variables", declaredNames(bench, dd::kVariable)},
            {"commands", declaredNames(bench, dd::kCommand)},
            {"menus", declaredNames(bench, dd::kMenu)},
            {"methods", declaredNames(bench, dd::kMethod)},
            {"arrays", declaredNames(bench, dd::kValueArray)},
            {"collections", declaredNames(bench, dd::kCollection)},
            {"relations", std::move(relations)},
            {"command_list", refPairs(bench.commandList().entries)},
            {"relation_list", refPairs(bench.relationList().entries)},
            {"edit_displays", declaredNames(bench, dd::kEditDisplay)}};
}

void evaluateItem(Workbench& bench, const StoredItem& item) {
    // An item whose kind has no block is not evaluated at all.
    for (const auto& block : kindBlocks())
        if (block.kind == item.kind())
            for (const char* operation : block.operations)
                runOnItem(bench, *findOperation(operation), item.name());
}

const char* kindKey(std::int32_t kind) {
    for (const auto& block : kindBlocks())
        if (block.kind == kind) return block.key;
    // A kind with no block is filed under "items".
    return "items";
}

void evaluateAll(Workbench& bench) {
    for (const auto& block : kindBlocks())
        for (const auto& name : declaredNames(bench, block.kind))
            for (const char* operation : block.operations)
                runOnItem(bench, *findOperation(operation), name);
}

Json exportJson(Workbench& bench, const std::vector<std::pair<std::string, host::Variant>>& state) {
    // Evaluation runs first, so the item blocks carry what the operations computed and the trace,
    // written last, includes their runs.
    evaluateAll(bench);
    Json json;
    json["format"] = kExportFormat;
    json["server"] = serverJson();
    Json stateJson = Json::object();
    // A name repeated in state keeps its last value, because each assignment overwrites the
    // previous one.
    for (const auto& [name, value] : state) stateJson[name] = valueJson(value);
    json["state"] = std::move(stateJson);
    json["declared"] = declaredJson(bench);
    for (const auto& block : kindBlocks()) {
        Json items = Json::object();
        for (const auto& item : bench.items().items())
            if (item->kind() == block.kind && !items.contains(item->name()))
                items[item->name()] = itemJson(*item);
        json[block.key] = std::move(items);
    }
    json["trace"] = bench.trace();
    return json;
}

} // namespace wb
