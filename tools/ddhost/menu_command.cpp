#include <cstdio>
#include <limits>
#include <set>

#include "common/item_kind.h"
#include "tools/ddhost/commands.h"
#include "workbench/export.h"
#include "workbench/input_text.h"
#include "workbench/language.h"
#include "workbench/variable_objects.h"

namespace ddhost {

namespace {

// Draws a menu and what it holds as a tree, evaluating each item as a host
// does when the user opens it.
class MenuTree {
public:
    MenuTree(wb::Workbench& bench, const std::string& language, std::ostream& out)
        : bench_(bench), language_(language), out_(out) {}

    void menu(const std::string& name, const std::string& indent) {
        auto item = bench_.items().find(name, dd::kMenu);
        if (!item) throw wb::UsageError("unknown menu " + wb::inQuotes(name));
        if (!open_.insert(name).second) return; // a menu inside itself is shown once
        wb::evaluateItem(bench_, *item);
        const auto json = wb::itemJson(*item);
        const auto items = json.value("items", wb::Json::array());
        for (std::size_t i = 0; i < items.size(); ++i) {
            const bool last = i + 1 == items.size();
            entry(items[i], indent + (last ? "└─ " : "├─ "), indent + (last ? "   " : "│  "));
        }
        open_.erase(name);
    }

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
        if (item["ref"].is_null()) {
            out_ << prefix << "(reference not resolved)\n";
            return;
        }
        const std::string name = item["ref"][0];
        const std::int32_t kind = item["ref"][1];
        std::set<int> qualifiers;
        for (const auto& q : item["qualifiers"]) qualifiers.insert(q.get<int>());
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

    void variable(const std::string& name, const std::set<int>& qualifiers, const std::string& prefix) {
        auto object = bench_.find<wb::VariableObject>(name, dd::kVariable);
        if (!object) {
            out_ << prefix << name << " (not declared)\n";
            return;
        }
        wb::evaluateItem(bench_, *object);
        const auto json = wb::itemJson(*object);
        std::string line = label(dd::kVariable, name);
        if (qualifiers.count(0)) {
            line += ": " + value(*object, json);
            if (json.contains("constant_unit"))
                line += " " + wb::selectLanguage(json["constant_unit"].get<std::string>(), language_);
        }
        const bool writable = json.contains("handling") && json["handling"].value("write", false);
        if (qualifiers.count(1) || (json.contains("handling") && !writable)) line += "  [read-only]";
        if (!json.value("validity", true)) line += "  [not valid]";
        out_ << prefix << line << "\n";
    }

    // The current value as the user reads it: an entry's description, or the
    // number in the variable's display format.
    std::string value(const wb::VariableObject& object, const wb::Json& json) {
        const auto& current = object.currentValue;
        if (current.isEmpty()) return "-";
        if (const auto* text = current.get<std::string>()) return *text;
        const auto type = json.value("type", wb::Json::object());
        for (const char* list : {"enum", "bit_enum"})
            for (const auto& entry : type.value(list, wb::Json::array()))
                if (entry["value"].is_number() && entry["value"].get<double>() == current.toNumber())
                    return wb::selectLanguage(entry.value("description", std::string()), language_);
        std::string format = type.value("display_format", std::string("%G"));
        if (format.empty() || format[0] != '%') format = "%" + format;
        const char conversion = format.back();
        const double number = current.toNumber();
        char shown[64];
        if (conversion != 'u' && conversion != 'd')
            std::snprintf(shown, sizeof shown, format.c_str(), number);
        else if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max())
            std::snprintf(shown, sizeof shown, format.c_str(), static_cast<int>(number));
        else // beyond what an integer format shows: as it is
            std::snprintf(shown, sizeof shown, "%G", number);
        return shown;
    }

    wb::Workbench& bench_;
    const std::string& language_;
    std::ostream& out_;
    std::set<std::string> open_;
};

} // namespace

int menuCommand(const Options& options, std::ostream& out) {
    wb::Workbench bench;
    prepare(bench, options);
    const std::string root = options.name.empty() ? "root_menu" : options.name;
    MenuTree tree(bench, options.language, out);
    if (!bench.items().find(root, dd::kMenu)) throw wb::UsageError("unknown menu " + wb::inQuotes(root));
    out << tree.label(dd::kMenu, root) << "\n";
    tree.menu(root, "");
    for (const auto& message : bench.trace()) out << "trace: " << message << "\n";
    return 0;
}

} // namespace ddhost
