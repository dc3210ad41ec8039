/*
 * Converts host argument values into the log's CallArg forms. A variant is converted by its kind,
 * and any kind not listed is logged as toNumber cast to a 64-bit integer. Id lists become integer
 * lists. An item reference is logged as its name and kind only when it is this workbench's
 * ItemRefObject; any other reference is logged as an object of class ItemRef.
 */
#include "workbench/recorder.h"

#include "workbench/item_objects.h"

namespace wb {

CallArg Recorder::toArg(const host::Variant& v) {
    switch (v.kind()) {
    case host::VariantKind::Empty: return nullptr;
    case host::VariantKind::Double: return *v.get<double>();
    case host::VariantKind::Text: return *v.get<std::string>();
    case host::VariantKind::Bool: return *v.get<bool>();
    default: return static_cast<std::int64_t>(v.toNumber());
    }
}

CallArg Recorder::toArg(const host::ItemIds& ids) {
    return IntList(ids.begin(), ids.end());
}

CallArg Recorder::toArg(const host::Ptr<host::ItemRef>& ref) {
    if (!ref) return nullptr;
    if (const auto* own = dynamic_cast<const ItemRefObject*>(ref.get()))
        return RefArg{own->name(), own->kind()};
    return ObjectArg{"ItemRef"};
}

} // namespace wb
