/*
 * Lists and shows the items of the device description by kind. kindNames maps the words a user may
 * give for a kind to the item kinds they cover; the overview counts each group, items lists names,
 * and show evaluates every item with a given name before printing it. Relations are the one group
 * covering two kinds, so only there does each listed name carry its own kind.
 */
#include <map>

#include "common/item_kind.h"
#include "tools/ddhost/commands.h"
#include "tools/ddhost/text_view.h"
#include "workbench/export.h"
#include "workbench/input_text.h"
#include "workbench/server_connection.h"

namespace ddhost {

namespace {

// plural and singular are both accepted as the KIND argument; plural also heads the listings.
struct KindName {
    const char* plural;
    const char* singular;
    std::vector<std::int32_t> kinds;
};

// Built once on first use; its order is the order of every listing and count.
const std::vector<KindName>& kindNames() {
    static const std::vector<KindName> names = {
        {"variables", "variable", {dd::kVariable}},
        {"commands", "command", {dd::kCommand}},
        {"menus", "menu", {dd::kMenu}},
        {"methods", "method", {dd::kMethod}},
        {"arrays", "array", {dd::kValueArray}},
        {"collections", "collection", {dd::kCollection}},
        {"relations", "relation", {dd::kRefreshRelation, dd::kUnitRelation}},
    };
    return names;
}

// The relation kinds get their own words because their group's singular would not tell them apart;
// any other kind takes the singular of the group it heads, and an unknown kind is "item".
const char* describeKind(std::int32_t kind) {
    switch (kind) {
    case dd::kRefreshRelation: return "refresh relation";
    case dd::kUnitRelation: return "unit relation";
    default:
        for (const auto& k : kindNames())
            if (k.kinds.front() == kind) return k.singular;
        return "item";
    }
}

// Walks the store in its own order and tests each item against each kind, so the result keeps
// store order rather than grouping by kind.
std::vector<std::shared_ptr<wb::StoredItem>> itemsOfKinds(wb::Workbench& bench,
                                                         const std::vector<std::int32_t>& kinds) {
    std::vector<std::shared_ptr<wb::StoredItem>> result;
    for (const auto& item : bench.items().items())
        for (auto kind : kinds)
            if (item->kind() == kind) result.push_back(item);
    return result;
}

} // namespace

// The store is filled by declareAll alone, so counts come from the description without any device
// values.
int overviewCommand(std::ostream& out) {
    const auto server = wb::connectKernelInformation();
    const auto& info = *server;
    wb::Workbench bench;
    bench.declareAll();
    out << info.DeviceName() << " (" << info.DeviceDescription() << ")\n"
        << info.ManufacturerName() << ", server " << info.ServerName() << " version"
        << info.GetLocalVersion() << "\n\n";
    for (const auto& kind : kindNames())
        out << "  " << itemsOfKinds(bench, kind.kinds).size() << " " << kind.plural << "\n";
    out << "\nTry 'ddhost items KIND', 'ddhost show NAME', 'ddhost export' or 'ddhost --help'.\n";
    return 0;
}

// Without a kind, every group is listed with its count, including empty ones.
int itemsCommand(const Options& options, std::ostream& out) {
    wb::Workbench bench;
    bench.declareAll();
    if (options.kind.empty()) {
        for (const auto& kind : kindNames()) {
            const auto items = itemsOfKinds(bench, kind.kinds);
            out << kind.plural << " (" << items.size() << ")\n";
            for (const auto& item : items) out << "  " << item->name() << "\n";
        }
        return 0;
    }
    for (const auto& kind : kindNames()) {
        // "menu" and "menus" both select the menus group.
        if (options.kind != kind.plural && options.kind != kind.singular) continue;
        for (const auto& item : itemsOfKinds(bench, kind.kinds)) {
            out << item->name();
            // Only the relations group has more than one kind, so only its lines get a tab and the
            // item's own kind.
            if (kind.kinds.size() > 1) out << "\t" << describeKind(item->kind());
            out << "\n";
        }
        return 0;
    }
    throw wb::UsageError("unknown kind " + wb::inQuotes(options.kind) +
                         ": use variables, commands, menus, methods, arrays, collections or relations");
}

// A name may belong to several items of different kinds; all of them are shown.
int showCommand(const Options& options, std::ostream& out) {
    wb::Workbench bench;
    prepare(bench, options);
    std::vector<std::shared_ptr<wb::StoredItem>> found;
    for (const auto& item : bench.items().items())
        if (item->name() == options.name) found.push_back(item);
    if (found.empty()) throw wb::UsageError("unknown item " + wb::inQuotes(options.name));

    wb::Json shown = wb::Json::array();
    for (const auto& item : found) {
        // Evaluated before itemJson so the attributes reflect the state prepare applied.
        wb::evaluateItem(bench, *item);
        shown.push_back({{"name", item->name()}, {"kind", describeKind(item->kind())},
                         {"attributes", wb::itemJson(*item)}});
    }
    // The trace gathers messages from all the evaluations and is attached once, to the last item.
    if (!bench.trace().empty()) shown.back()["trace"] = bench.trace();
    if (options.json) {
        // A single match prints as an object, several as an array.
        out << (shown.size() == 1 ? shown[0] : shown).dump(2) << "\n";
        return 0;
    }
    for (const auto& item : shown) printItem(item, options.language, out);
    return 0;
}

} // namespace ddhost
