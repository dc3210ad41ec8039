/*
 * Builds host menu objects from menu definitions: evaluateMenu sets the label, installs a fresh
 * item list and adds items through addItem. A twin menu takes its label and items from its
 * original in menuTable, recursively, with its own changes applied.
 */
#include <string>

#include "common/reference_checks.h"
#include "common/references.h"
#include "common/values.h"
#include "host/array.h"
#include "host/kernel.h"
#include "items/menus/menus.h"

namespace dd {

namespace {

// EqualsOne passes only on 1, NotZero on any nonzero value: a relay count of 2 passes NotZero but
// fails EqualsOne.
bool holds(const Context& ctx, const MenuCondition& condition) {
    const auto value = readVariable(ctx, condition.variable);
    return condition.test == MenuCondition::EqualsOne ? valueEquals(value, 1)
                                                      : !valueEquals(value, 0);
}

// Members of the host's connection data; the host always has them.
host::Ptr<host::ItemRef> dtmDataMember(const Context& ctx, std::string_view member) {
    // Each lookup goes through require, named for the call, before the member's reference is
    // taken.
    auto found = ctx.kernel.FindCollection(makeRef(ctx.classes, "DTMData", kCollection));
    auto collection = require(found, "Kernel.FindCollection")->AsItem()->AsCollection();
    return require(ctx.kernel.MemberOf(collection, std::string(member)), "Kernel.MemberOf")->Ref();
}

// Only the Named case reaches makeRef; the other two resolve the name as a member and never read
// item.kind.
host::Ptr<host::ItemRef> targetOf(const Context& ctx, const MenuItemDef& item) {
    switch (item.target) {
    case MenuTarget::DynamicValue:
        return resolveArrayMember(ctx, "dynamic_variables", item.element, item.name,
                                  MemberTarget::MenuEntry, {source::kDevice, item.line, 40});
    case MenuTarget::DtmData:
        return dtmDataMember(ctx, item.name);
    case MenuTarget::Named:
        break;
    }
    return makeRef(ctx.classes, item.name, item.kind);
}

void addItem(const Context& ctx, host::MenuAttrs& obj, const MenuItemDef& item) {
    // The condition is read at evaluation time, so an item whose test fails leaves no entry at
    // all.
    if (item.when && !holds(ctx, *item.when)) return;
    auto entry = ctx.classes.NewMenuItem();
    entry->Ref(targetOf(ctx, item));
    // Qualifier bit b maps to host qualifier index b: kDisplayValue to 0, kReadOnly to 1.
    if (item.qualifiers & kDisplayValue) entry->SetQualifier(0, true);
    if (item.qualifiers & kReadOnly) entry->SetQualifier(1, true);
    require(obj.Items(), "MenuAttrs.Items")->Add(entry, 0, 0);
}

const MenuDef& originalOf(const TwinDef& twin) {
    const MenuDef* original = menuTable().find(twin.of);
    // An unknown original ends evaluation with a kObjectNotSet error naming it.
    if (!original) throw host::Error(kObjectNotSet, "menu twin", std::string(twin.of));
    return *original;
}

// The declared twin of a menu, or the menu itself where it has none.
std::string_view twinName(std::string_view menu) {
    // The first twin in table order wins; twins that themselves rename submenus are never chosen.
    for (const MenuDef* def : menuTable().entries())
        if (def->twin && !def->twin->twinMenus && def->twin->of == menu) return def->name;
    return menu;
}

const ItemChange* changeOf(const TwinDef& twin, std::string_view item) {
    for (const ItemChange& change : twin.changes)
        if (change.item == item) return &change;
    return nullptr;
}

} // namespace

std::optional<std::string_view> menuLabel(const MenuDef& def) {
    // The twin's own label is ignored; the chain is followed to the first menu that is not a twin.
    return def.twin ? menuLabel(originalOf(*def.twin)) : def.label;
}

std::vector<MenuItemDef> menuItems(const MenuDef& def) {
    if (!def.twin) return {def.items.begin(), def.items.end()};
    const TwinDef& twin = *def.twin;
    std::vector<MenuItemDef> items;
    for (MenuItemDef item : menuItems(originalOf(twin))) {
        const ItemChange* change = changeOf(twin, item.name);
        if (change && change->dropped) continue;
        // Example: an original item with kDisplayValue, in a twin adding kReadOnly to every item,
        // ends with qualifiers 3; changes match the original's item name, before any renaming.
        item.qualifiers |= twin.addToEvery | (change ? change->addQualifiers : 0);
        if (twin.twinMenus && item.kind == kMenu) item.name = twinName(item.name);
        items.push_back(item);
    }
    return items;
}

host::Ptr<host::MenuAttrs> evaluateMenu(const MenuDef& def, const Context& ctx,
                                        host::Ptr<host::MenuAttrs> obj) {
    if (auto label = menuLabel(def)) obj->Label(std::string(*label));
    obj->Items(ctx.classes.NewMenuItemList());
    if (def.twin) {
        for (const MenuItemDef& item : menuItems(def)) addItem(ctx, *obj, item);
    } else {
        for (const MenuItemDef& item : def.items) addItem(ctx, *obj, item);
    }
    return obj;
}

} // namespace dd
