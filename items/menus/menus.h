#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "common/context.h"
#include "common/item_kind.h"
#include "host/menu.h"
#include "items/item_table.h"

namespace dd {

// Qualifier bits of a menu item, bit b as 1 << b.
enum Qualifier : std::uint8_t {
    kDisplayValue = 1 << 0, // the line shows the item's current value
    kReadOnly = 1 << 1,     // shown, not editable from this menu
};

// An item that is shown only while one variable's current value passes a test.
struct MenuCondition {
    enum Test : std::uint8_t { EqualsOne, NotZero };
    std::string_view variable;
    Test test;
};

inline constexpr MenuCondition kWithCurrentInput{"current_input_enabled", MenuCondition::EqualsOne};
inline constexpr MenuCondition kWithChecks{"manu_s_version_enabled", MenuCondition::EqualsOne};
inline constexpr MenuCondition kWithRelays{"manu_relay_number", MenuCondition::NotZero};

// How a menu item finds its target.
enum class MenuTarget : std::uint8_t {
    Named,        // a fixed reference: name and kind
    DynamicValue, // a member of an element of dynamic_variables, checked
    DtmData,      // a member of the collection DTMData, unchecked
};

// One line of a menu.
struct MenuItemDef {
    MenuTarget target = MenuTarget::Named;
    std::string_view name;          // the item, or the member when navigated
    std::int32_t kind = kVariable;
    std::uint8_t qualifiers = 0;
    std::optional<MenuCondition> when = std::nullopt;
    std::int32_t element = 0;       // DynamicValue: index into dynamic_variables
    std::int32_t line = 0;          // DynamicValue: where the expression stands
};

// Shorthands for the menu tables.
namespace menu_items {

constexpr MenuItemDef variable(std::string_view name, std::uint8_t qualifiers = 0) {
    return {.name = name, .kind = kVariable, .qualifiers = qualifiers};
}
constexpr MenuItemDef variable(std::string_view name, MenuCondition when) {
    return {.name = name, .kind = kVariable, .when = when};
}
constexpr MenuItemDef menu(std::string_view name) { return {.name = name, .kind = kMenu}; }
constexpr MenuItemDef menu(std::string_view name, MenuCondition when) {
    return {.name = name, .kind = kMenu, .when = when};
}
constexpr MenuItemDef method(std::string_view name) { return {.name = name, .kind = kMethod}; }
constexpr MenuItemDef dynamicValue(std::int32_t element, std::string_view member,
                                   std::int32_t line, std::uint8_t qualifiers = 0) {
    return {.target = MenuTarget::DynamicValue, .name = member, .qualifiers = qualifiers,
            .element = element, .line = line};
}
constexpr MenuItemDef dtmData(std::string_view member, std::uint8_t qualifiers = 0) {
    return {.target = MenuTarget::DtmData, .name = member, .qualifiers = qualifiers};
}

} // namespace menu_items

// How a twin's item differs from the original's.
struct ItemChange {
    std::string_view item;
    std::uint8_t addQualifiers = 0;
    bool dropped = false;
};

// A menu made from another: the original's label and items, in the same
// order, with these differences.
struct TwinDef {
    std::string_view of;
    std::uint8_t addToEvery = 0;
    std::span<const ItemChange> changes = {};
    // Menu items name the twins of their menus instead.
    bool twinMenus = false;
};

// One menu of the device. Without a label the host's own stays.
struct MenuDef {
    std::string_view name;
    std::optional<std::string_view> label = std::nullopt;
    std::span<const MenuItemDef> items = {};
    std::optional<TwinDef> twin = std::nullopt;
};

// The menu routine: label, a new item list, then each item in order.
host::Ptr<host::MenuAttrs> evaluateMenu(const MenuDef& def, const Context& ctx,
                                        host::Ptr<host::MenuAttrs> obj);

// The label and the items of a menu, a twin's made from its original.
std::optional<std::string_view> menuLabel(const MenuDef& def);
std::vector<MenuItemDef> menuItems(const MenuDef& def);

const ItemTable<MenuDef>& menuTable();

// Segments, in declaration order.
std::span<const MenuDef> onlineMenus();
std::span<const MenuDef> uploadAndOfflineMenus();
std::span<const MenuDef> hostMenus();

} // namespace dd
