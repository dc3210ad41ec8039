/*
 * Draws a menu and everything under it as a tree, with values from a configuration file, from a
 * device read in full, or from the description alone. MenuTree recurses: menu evaluates a menu and
 * passes each of its entries to entry, which dispatches on the referenced kind, printing labels,
 * recursing into submenus and handing variables to variable for their value and marks. open_ holds
 * the menus on the current path, so a menu that contains itself stops there instead of recursing
 * forever. The command picks the value source, applies the options' state, then prints the root
 * label and its tree.
 */
#include <memory>
#include <set>

#include "common/item_kind.h"
#include "tools/ddhost/commands.h"
#include "tools/ddhost/connection.h"
#include "workbench/device_work/configuration.h"
#include "workbench/export.h"
#include "workbench/input_text.h"
#include "workbench/host_words.h"
#include "workbench/language.h"
#include "workbench/value_text.h"
#include "workbench/variable_objects.h"

namespace ddhost {

namespace {

// Draws a menu and what it holds as a tree, evaluating each item as a host
// does when the user opens it.
class MenuTree {
public:
    // Keeps references only: the bench, language and stream must outlive the tree.
    MenuTree(wb::Workbench& bench, const std::string& language, std::ostream& out)
        : bench_(bench), language_(language), out_(out) {}

    void menu(const std::string& name, const std::string& indent) {
        auto item = bench_.items().find(name, dd::kMenu);
        if (!item) throw wb::UsageError("unknown menu " + wb::inQuotes(name));
        // open_ holds only the menus on the current path and the name is erased on the way out, so
        // a menu reached again on a sibling branch is drawn in full; with A holding B holding A,
        // the inner A prints its label but no children.
        if (!open_.insert(name).second) return; // a menu inside itself is shown once
        wb::evaluateItem(bench_, *item);
        const auto json = wb::itemJson(*item);
        const auto items = json.value("items", wb::Json::array());
        // The last child gets "└─ " and its children are indented with spaces; the others get "├─
        // " and a "│  " line carrying on down to their siblings.
        for (std::size_t i = 0; i < items.size(); ++i) {
            const bool last = i + 1 == items.size();
            entry(items[i], indent + (last ? "└─ " : "├─ "), indent + (last ? "   " : "│  "));
        }
        open_.erase(name);
    }

    // Evaluates the item first so a label depending on values is current; a missing item or an
    // empty label in the chosen language falls back to the name.
    std::string label(std::int32_t kind, const std::string& name) {
        auto item = bench_.items().find(name, kind);
        if (!item) return name;
        wb::evaluateItem(bench_, *item);
        const auto json = wb::itemJson(*item);
        const auto text = json.contains("label") ? wb::selectLanguage(json["label"].get<std::string>(), language_) : "";
        return text.empty() ? name : text;
    }

private:
    void entry(const wb::Json& item, const std::string& prefix, const std::string& indent) {
        // A null ref is drawn as unresolved rather than looked up.
        if (item["ref"].is_null()) {
            out_ << prefix << "(reference not resolved)\n";
            return;
        }
        // ref is a pair of name and kind.
        const std::string name = item["ref"][0];
        const std::int32_t kind = item["ref"][1];
        std::set<int> qualifiers;
        for (const auto& q : item["qualifiers"]) qualifiers.insert(q.get<int>());
        // Only submenus recurse, with the deeper indent; methods are marked with "...", and other
        // kinds print their bare name without evaluation.
        if (kind == dd::kMenu) {
            out_ << prefix << label(kind, name) << "\n";
            menu(name, indent);
        } else if (kind == dd::kMethod) {
            out_ << prefix << label(kind, name) << " ...\n";
        } else if (kind == dd::kVariable) {
            variable(name, qualifiers, prefix);
        } else {
            out_ << prefix << name << "\n";
        }
    }

    // Qualifier 0 adds the current value with its unit; qualifier 1 adds the read-only mark.
    void variable(const std::string& name, const std::set<int>& qualifiers, const std::string& prefix) {
        auto object = bench_.find<wb::VariableObject>(name, dd::kVariable);
        if (!object) {
            out_ << prefix << name << " (not declared)\n";
            return;
        }
        wb::evaluateItem(bench_, *object);
        const auto json = wb::itemJson(*object);
        std::string line = label(dd::kVariable, name);
        if (qualifiers.count(0)) line += ": " + wb::valueWithUnit(bench_, *object, object->currentValue, language_);
        // writable is false when handling lacks a write entry; the read-only mark then follows
        // from a handling that is present but not writable, while an item with no handling is
        // marked only through qualifier 1.
        const bool writable = json.contains("handling") && json["handling"].value("write", false);
        if (qualifiers.count(1) || (json.contains("handling") && !writable))
            line += "  " + wb::word(wb::Word::ReadOnlyMark, language_);
        // A missing validity counts as valid.
        if (!json.value("validity", true)) line += "  " + wb::word(wb::Word::NotValidMark, language_);
        out_ << prefix << line << "\n";
    }

    wb::Workbench& bench_;
    const std::string& language_;
    std::ostream& out_;
    std::set<std::string> open_;
};

} // namespace

int menuCommand(const Options& options, std::ostream& out) {
    // Both sources at once are refused before anything connects.
    if (!options.from.empty() && !options.device.device.empty())
        throw wb::UsageError("menu shows the values of --from or of --device, not of both");
    // The values: a configuration file's, or the device's, uploaded now.
    std::unique_ptr<Connection> connection;
    wb::Workbench offline;
    // With a device, the bench is the connection's and every value is uploaded before drawing.
    if (!options.device.device.empty()) {
        connection = std::make_unique<Connection>(options, options.device, out);
        connection->connect();
        connection->session().readAll();
    } else {
        // Offline, the store is declared and a configuration's identity and values are set into
        // it; "@N" names a past upload, as readConfigurationArgument takes it.
        offline.declareAll();
        if (!options.from.empty()) {
            const auto configuration = readConfigurationArgument(offline, options.from, options);
            for (const auto* values : {&configuration.identity, &configuration.values})
                for (const auto& [name, value] : *values) offline.setValue(name, value);
        }
    }
    // The options' state goes onto whichever bench holds the values, after they are loaded.
    auto& bench = connection ? connection->bench() : offline;
    applyState(bench, options);
    const std::string root = options.name.empty() ? "root_menu" : options.name;
    MenuTree tree(bench, options.language, out);
    // Checked here because label falls back to the name and would print a missing menu without
    // complaint.
    if (!bench.items().find(root, dd::kMenu)) throw wb::UsageError("unknown menu " + wb::inQuotes(root));
    out << tree.label(dd::kMenu, root) << "\n";
    tree.menu(root, "");
    // Trace lines come after the whole tree, gathered from all its evaluations.
    for (const auto& message : bench.trace()) out << "trace: " << message << "\n";
    return 0;
}

} // namespace ddhost
