/*
 * Turns the device description held in a wb::Workbench into the JSON views a page shows: menus and
 * their items, edit forms, value texts, the identity list and a health summary. It also turns a
 * value a page entered back into a host::Variant. Most functions find an item by name and kind,
 * evaluate it, and then read its exported JSON (wb::itemJson) for labels, types and entries.
 * menuView ties the rest together: for each variable it combines valueView, editForm and the
 * staged value, and it appends standardMenus. evaluatedVariable and menuView throw wb::UsageError
 * for an unknown variable or menu.
 */
#include "web/view.h"

#include <set>

#include "common/access_codes.h"
#include "common/item_kind.h"
#include "hart/field_codec.h"
#include "workbench/device_work/variable_state.h"
#include "workbench/device_work/writing.h"
#include "workbench/host_words.h"
#include "workbench/input_text.h"
#include "workbench/language.h"
#include "workbench/value_input.h"
#include "workbench/value_text.h"
#include "workbench/variable_objects.h"

namespace web {

namespace {

// The wording editForm passes to wb::writeRefusal along with the catalog and the variable.
const std::string kDeviceValues = "the device's current values";

// Evaluates the variable before returning it, so callers read its current state. A missing name
// throws wb::UsageError with the name quoted instead of returning null.
std::shared_ptr<wb::VariableObject> evaluatedVariable(wb::Workbench& bench, const std::string& name) {
    auto variable = bench.find<wb::VariableObject>(name, dd::kVariable);
    if (!variable) throw wb::UsageError("unknown variable " + wb::inQuotes(name));
    wb::evaluateItem(bench, *variable);
    return variable;
}

// A value that is not a string, such as a missing label read as null, yields an empty string
// instead of throwing.
std::string text(const Json& multiLanguage, const std::string& language) {
    return multiLanguage.is_string() ? wb::selectLanguage(multiLanguage.get<std::string>(), language) : "";
}

// Each entry keeps its value (0 when it has none) and gets its description and help in one
// language; an entry without a description or help gets empty text.
Json entriesOf(const Json& list, const std::string& language) {
    Json entries = Json::array();
    for (const auto& entry : list)
        entries.push_back({{"value", entry.value("value", 0)},
                           {"text", text(entry.value("description", Json()), language)},
                           {"help", text(entry.value("help", Json()), language)}});
    return entries;
}

// Plain and packed ASCII both count as text, so both get a text form and must be entered as a
// string.
bool isTextType(std::int32_t code) { return code == hart::kAscii || code == hart::kPackedAscii; }
bool isDateType(std::int32_t code) { return code == hart::kDate; }

// The form of a type as the export shows it.
Json formOf(const std::string& variable, const Json& type, const std::string& language) {
    // Access code variables get only a secret form, with no limits or entries, whatever their
    // type.
    if (dd::isAccessCodeVariable(variable)) return {{"type", "secret"}};
    // A type without a code reads as -1 and falls through the checks below like any unrecognised
    // code, ending as an integer form.
    const auto code = type.value("code", -1);
    // The size of a text form comes from the variable's declared type, not from the exported type
    // JSON.
    const auto field = wb::declaredType(variable);
    Json form;
    if (code == hart::kEnumerated) {
        form = {{"type", "enum"}, {"entries", entriesOf(type.value("enum", Json::array()), language)}};
    } else if (code == hart::kBitEnumerated) {
        form = {{"type", "bits"}, {"entries", entriesOf(type.value("bit_enum", Json::array()), language)}};
    } else if (code == hart::kIndex) {
        Json entries = Json::array();
        for (const auto& value : type.value("index_values", Json::array()))
            entries.push_back({{"value", value}, {"text", value.dump()}, {"help", ""}});
        form = {{"type", "enum"}, {"entries", entries}};
    } else if (isTextType(code)) {
        form = {{"type", "text"}, {"size", field.size}};
    } else if (isDateType(code)) {
        // The date format is fixed here, not read from the type.
        form = {{"type", "date"}, {"format", "DD/MM/YYYY"}};
    } else {
        // Every remaining code gets min, max and display format, each null when the type lacks it;
        // only kFloat is called float, and all other codes are called integer.
        const bool floating = code == hart::kFloat;
        form = {{"type", floating ? "float" : "integer"},
                {"min", type.value("min", Json())},
                {"max", type.value("max", Json())},
                {"format", type.value("display_format", Json())}};
    }
    return form;
}

} // namespace

Json valueView(wb::Workbench& bench, const std::string& variable, const host::Variant& value,
               const std::string& language) {
    auto object = evaluatedVariable(bench, variable);
    // raw is null for access code variables and for an empty value, so a secret never leaves as
    // raw data, while text still comes from wb::valueText in the page's language.
    Json raw = dd::isAccessCodeVariable(variable) || value.isEmpty() ? Json() : wb::valueJson(value);
    return {{"text", wb::valueText(*object, value, language)}, {"raw", std::move(raw)}};
}

Json editForm(wb::Workbench& bench, const wb::Catalog& catalog, const std::string& variable,
              const std::string& language) {
    // A variable with no write in the catalog gets no form, returned as null, which menuView then
    // counts as read-only.
    if (catalog.writesOf(variable).empty()) return nullptr;
    auto object = evaluatedVariable(bench, variable);
    auto form = formOf(variable, wb::itemJson(*object).value("type", Json::object()), language);
    // A refusal does not remove the form: it travels in refused, which is null when writing is
    // allowed.
    const auto refusal = wb::writeRefusal(bench, catalog, variable, kDeviceValues);
    form["refused"] = refusal ? Json(*refusal) : Json();
    return form;
}

host::Variant enteredValue(wb::Workbench& bench, const std::string& variable, const Json& raw) {
    auto object = evaluatedVariable(bench, variable);
    const auto type = wb::declaredType(variable);
    // Text and date types must arrive as a JSON string and all others as a number; anything else
    // throws before parsing.
    const bool wantsText = isTextType(type.code) || isDateType(type.code);
    if (wantsText ? !raw.is_string() : !raw.is_number())
        throw wb::UsageError(wb::labelText(*object, "en") + " takes " + (wantsText ? "a text" : "a number"));
    // A number is parsed from its JSON dump, so 2.5 becomes the text "2.5" before wb::parseValue
    // reads it against the declared type.
    auto value = wb::parseValue(raw.is_string() ? raw.get<std::string>() : raw.dump(), type);
    // A parsed value that does not fit the type is rejected too; both error messages use the
    // English label whatever the page's language.
    if (auto why = wb::misfit(type, value)) throw wb::UsageError(wb::labelText(*object, "en") + " " + *why);
    return value;
}

std::string itemLabel(wb::Workbench& bench, std::int32_t kind, const std::string& name, const std::string& language) {
    auto item = bench.items().find(name, kind);
    // An unknown item, or one whose label is empty in this language, falls back to its bare name.
    if (!item) return name;
    wb::evaluateItem(bench, *item);
    const auto json = wb::itemJson(*item);
    const auto shown = text(json.value("label", Json()), language);
    return shown.empty() ? name : shown;
}

Json menuView(wb::Workbench& bench, const MenuRequest& request) {
    auto menu = bench.items().find(request.menu, dd::kMenu);
    if (!menu) throw wb::UsageError("unknown menu " + wb::inQuotes(request.menu));
    wb::evaluateItem(bench, *menu);
    const auto& language = request.language;
    Json items = Json::array();
    for (const auto& entry : wb::itemJson(*menu).value("items", Json::array())) {
        if (entry["ref"].is_null()) continue; // a reference the description could not resolve
        // ref holds the item's name and then its kind.
        const std::string name = entry["ref"][0];
        const std::int32_t kind = entry["ref"][1];
        std::set<int> qualifiers;
        // A variable whose qualifiers include 1 is treated below as read-only by the menu and gets
        // no edit form.
        for (const auto& q : entry["qualifiers"]) qualifiers.insert(q.get<int>());
        if (kind == dd::kMenu) {
            items.push_back({{"kind", "menu"}, {"name", name}, {"label", itemLabel(bench, kind, name, language)}});
        } else if (kind == dd::kMethod) {
            // The method is looked up again here only to read its help text.
            auto method = bench.items().find(name, kind);
            wb::evaluateItem(bench, *method);
            const auto json = wb::itemJson(*method);
            items.push_back({{"kind", "method"},
                             {"name", name},
                             {"label", itemLabel(bench, kind, name, language)},
                             {"help", text(json.value("help", Json()), language)}});
        } else if (kind == dd::kVariable && bench.find<wb::VariableObject>(name, dd::kVariable)) {
            const auto state = wb::evaluateVariable(bench, name);
            const auto& object = *state.object;
            const bool menuReadOnly = qualifiers.count(1) != 0;
            // Without a catalog, or on a menu's read-only mark, edit stays null, which also makes
            // readOnly true below.
            Json edit = request.catalog && !menuReadOnly ? editForm(bench, *request.catalog, name, language) : Json();
            // A staged value is shown next to the current one as its own valueView; a variable
            // with nothing staged gets null.
            const auto staged = request.staged.find(name);
            items.push_back(
                {{"kind", "variable"},
                 {"name", name},
                 {"label", wb::labelText(object, language)},
                 {"value", valueView(bench, name, object.currentValue, language)},
                 {"unit", wb::unitText(bench, name, language)},
                 {"readOnly", menuReadOnly || !state.writable || edit.is_null()},
                 {"valid", state.valid},
                 {"dynamic", wb::classBitsOf(object).count(wb::kDynamicClass) != 0},
                 {"secret", dd::isAccessCodeVariable(name)},
                 {"staged", staged == request.staged.end()
                                ? Json()
                                : valueView(bench, name, staged->second, language)},
                 {"edit", std::move(edit)}});
        } else {
            items.push_back({{"kind", "other"}, {"name", name}, {"label", name}});
        }
    }
    // The breadcrumb of the request's path, each menu with its label in the page's language.
    Json path = Json::array();
    for (const auto& name : request.path)
        path.push_back({{"name", name}, {"label", itemLabel(bench, dd::kMenu, name, language)}});
    return {{"type", "menu"},
            {"name", request.menu},
            {"label", itemLabel(bench, dd::kMenu, request.menu, language)},
            {"path", std::move(path)},
            {"standard", standardMenus(bench, language)},
            {"items", std::move(items)}};
}

Json standardMenus(wb::Workbench& bench, const std::string& language) {
    Json menus = Json::array();
    std::set<std::string> seen;
    const auto add = [&](const std::string& name) {
        // Skips empty names, names that are not menus of this description, and repeats, so
        // root_menu and hot_key come first and every menu appears once.
        if (name.empty() || !bench.items().find(name, dd::kMenu) || !seen.insert(name).second) return;
        menus.push_back({{"name", name}, {"label", itemLabel(bench, dd::kMenu, name, language)}});
    };
    add("root_menu");
    add("hot_key");
    const auto server = wb::serverJson(); // kept: the loop reads into it
    // Only the values of std_menu_entries, which are menu names, are used; its keys are ignored.
    for (const auto& [id, name] : server.at("std_menu_entries").items()) add(name.get<std::string>());
    return menus;
}

Json identityView(wb::Workbench& bench, const wb::Catalog& catalog, const std::string& language) {
    // tag and descriptor come first, then the variables the identification carries; a name listed
    // twice appears twice, since nothing removes repeats here.
    std::vector<std::string> names = {"tag", "descriptor"};
    for (const auto& name : catalog.identification().carried) names.push_back(name);
    Json list = Json::array();
    for (const auto& name : names) {
        auto variable = bench.find<wb::VariableObject>(name, dd::kVariable);
        if (!variable) continue;
        wb::evaluateItem(bench, *variable);
        // Host-internal variables are left out, but only after being evaluated.
        if (wb::isHostInternal(*variable)) continue;
        list.push_back({{"name", name},
                        {"label", wb::labelText(*variable, language)},
                        {"text", wb::valueText(*variable, variable->currentValue, language)}});
    }
    return list;
}

namespace {

// The order of these values is the order of severity: they index kCategories, and healthView
// reports the first active one as highest.
enum class Category { Failure, Check, OffSpec, Maintenance };

struct CategoryText {
    const char* key;
    const char* label; // multi-language
};

// Kept in the same order as Category, because categoryOf's result is used as an index into the
// text lists that match these entries.
constexpr CategoryText kCategories[] = {
    {"failure", "Failure|fr|Défaillance|de|Ausfall|kt|kosyou"},
    {"check", "Function check|fr|Contrôle de fonctionnement|de|Funktionskontrolle|kt|kinou tenken"},
    {"offspec", "Out of specification|fr|Hors spécification|de|Außerhalb der Spezifikation|kt|siyou gai"},
    {"maintenance", "Maintenance required|fr|Maintenance requise|de|Wartungsbedarf|kt|hosyu hituyou"},
};

// Shown as the highest label when no category is active.
constexpr const char* kHealthOk = "OK|fr|OK|de|OK|kt|seijou";

// Status classes of the description's bits.
constexpr int kProcessClass = 2, kModeClass = 3;

// A bit that makes an output bad is a failure; one that puts an output in
// manual, or the device in a mode, is a function check; the process outside
// what the device measures is out of specification; anything else the
// device reports asks for maintenance.
Category categoryOf(const Json& bit) {
    // A bad output returns Failure at once, while manual is only noted, so a later output marked
    // bad still gives Failure.
    bool manual = false;
    for (const auto& output : bit.value("output_classes", Json::array())) {
        if (output.value("bad", false)) return Category::Failure;
        manual = manual || output.value("manual", false);
    }
    std::set<int> classes;
    // A missing status_classes, or one that is not an array, means the bit has no classes.
    if (bit.contains("status_classes") && bit["status_classes"].is_array())
        for (const auto& c : bit["status_classes"]) classes.insert(c.get<int>());
    // A bit with a manual output and status class 2 gives Check, because Check is tested before
    // OffSpec.
    if (manual || classes.count(kModeClass)) return Category::Check;
    if (classes.count(kProcessClass)) return Category::OffSpec;
    return Category::Maintenance;
}

} // namespace

Json healthView(wb::Workbench& bench, const wb::Catalog& catalog, std::int32_t deviceStatus,
                const std::string& language) {
    // One list of bit texts for each category, filled in the order the bits are found.
    std::vector<std::string> texts[std::size(kCategories)];
    const auto collect = [&](const std::string& name, std::int64_t value) {
        auto variable = bench.find<wb::VariableObject>(name, dd::kVariable);
        if (!variable) return;
        wb::evaluateItem(bench, *variable);
        const auto type = wb::itemJson(*variable).value("type", Json::object());
        for (const auto& bit : type.value("bit_enum", Json::array())) {
            // A bit counts only when every bit of its mask is set: with mask 0x06, the value 0x04
            // leaves it off and 0x0E turns it on. A mask of 0 is skipped because it would match
            // any value.
            const auto mask = bit.value("value", std::int64_t{0});
            if (mask == 0 || (value & mask) != mask) continue;
            texts[static_cast<int>(categoryOf(bit))].push_back(text(bit.value("description", Json()), language));
        }
    };
    // The status byte comes from the caller, not from the bench, and is read against the catalog's
    // device status variable.
    collect(catalog.deviceStatusVariable(), deviceStatus);
    for (const auto& name : catalog.deviceVariables())
        if (catalog.hasClass(name, wb::kDiagnosticClass)) {
            const auto& value = wb::heldValue(bench, name);
            if (value.isNumber()) collect(name, static_cast<std::int64_t>(value.toNumber()));
        }
    Json categories = Json::array();
    Json highest = "ok";
    std::string highestLabel = wb::selectLanguage(kHealthOk, language);
    for (std::size_t i = 0; i < std::size(kCategories); ++i) {
        const bool active = !texts[i].empty();
        const auto label = wb::selectLanguage(kCategories[i].label, language);
        // The first active category in array order wins; with Check and Maintenance active, for
        // example, highest is check.
        if (active && highest == "ok") {
            highest = kCategories[i].key;
            highestLabel = label;
        }
        // All four categories are always listed, each with its active flag and its texts, even
        // when no text was found.
        categories.push_back({{"key", kCategories[i].key}, {"label", label}, {"active", active}, {"texts", texts[i]}});
    }
    return {{"highest", highest}, {"highestLabel", highestLabel}, {"categories", categories}};
}

} // namespace web
