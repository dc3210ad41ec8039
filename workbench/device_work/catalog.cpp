/*
 * Builds a catalog of every transaction of every command item: its request and reply layouts, the
 * variables each carries or requests, and each command's response code texts. Construction
 * evaluates all variables first, recording their class bits, and then the commands, so field types
 * are known when layouts are read. Device variables are those some read transaction carries that
 * are not of the local class, kept in item order. The lookups then tell which entries read or
 * write a variable and what a command's response code means.
 */
#include "workbench/device_work/catalog.h"

#include <algorithm>

#include "common/item_kind.h"
#include "workbench/command_objects.h"
#include "workbench/export.h"
#include "workbench/transaction_fields.h"
#include "workbench/variable_objects.h"

namespace wb {

namespace {

// Replies begin with the response code and the device status.
constexpr std::size_t kStatusItems = 2;

// Names of the variable fields from index from onward, each name once, in order of first
// appearance; constant fields are skipped.
std::vector<std::string> variablesOf(const std::vector<hart::Field>& fields, std::size_t from) {
    std::vector<std::string> names;
    for (std::size_t i = from; i < fields.size(); ++i)
        if (fields[i].kind == hart::FieldKind::Variable &&
            std::find(names.begin(), names.end(), fields[i].variable) == names.end())
            names.push_back(fields[i].variable);
    return names;
}

// An unset command number or operation becomes -1. Carried skips the first two reply fields, the
// response code and the device status. An empty request counts as constant; the bytes of a
// constant request are kept only when encoding without values succeeds, and byte counts only where
// the codec knows the length.
CatalogEntry entryOf(const std::string& commandItem, const CommandObject& command, TransactionFields fields) {
    CatalogEntry entry;
    entry.commandItem = commandItem;
    entry.command = command.number.value_or(-1);
    entry.operation = command.operation.value_or(-1);
    entry.transaction = fields.number;
    entry.request = std::move(fields.request);
    entry.reply = std::move(fields.reply);
    entry.carried = variablesOf(entry.reply, kStatusItems);
    entry.requested = variablesOf(entry.request, 0);
    entry.constantRequest = std::all_of(entry.request.begin(), entry.request.end(), [](const hart::Field& f) {
        return f.kind == hart::FieldKind::Constant;
    });
    if (entry.constantRequest)
        if (auto bytes = hart::encodeData(entry.request, {})) entry.fixedRequest = bytes.value();
    if (auto length = hart::dataLength(entry.request)) entry.requestBytes = length.value();
    if (auto length = hart::dataLength(entry.reply)) entry.replyBytes = length.value();
    return entry;
}

} // namespace

// The bits switched on; empty when the variable has no class flags or they are of another type.
std::set<std::int32_t> classBitsOf(const VariableObject& variable) {
    std::set<std::int32_t> set;
    if (auto flags = std::dynamic_pointer_cast<ClassFlagsObject>(variable.classFlags))
        for (const auto& [bit, on] : flags->bits)
            if (on) set.insert(bit);
    return set;
}

// Local or unit class, a name beginning with two underscores, or a label that is missing or empty
// each make a variable host-internal.
bool isHostInternal(const VariableObject& variable) {
    const auto bits = classBitsOf(variable);
    return bits.count(kLocalClass) || bits.count(kUnitClass) || variable.name().starts_with("__") ||
           variable.label.value_or("").empty();
}

// Variables must be evaluated before commands, since transaction layouts take their field types
// from the variables' attributes.
Catalog::Catalog(Workbench& bench) {
    // Field types come from the variables' attributes.
    for (const auto& item : bench.items().items())
        if (item->kind() == dd::kVariable) {
            evaluateItem(bench, *item);
            // The static cast holds because the kind was checked above.
            classes_[item->name()] = classBitsOf(static_cast<const VariableObject&>(*item));
        }
    for (const auto& item : bench.items().items()) {
        if (item->kind() != dd::kCommand) continue;
        evaluateItem(bench, *item);
        const auto& command = static_cast<const CommandObject&>(*item);
        for (auto& fields : transactionFields(bench, command))
            entries_.push_back(entryOf(item->name(), command, std::move(fields)));
        // The map is made even for a command without response codes, so responseCode finds the
        // command and misses only on the code. An unset code value is keyed -1, and emplace keeps
        // the first text of a repeated code.
        auto& codes = responseCodes_[item->name()];
        if (auto list = std::dynamic_pointer_cast<ResponseCodeListObject>(command.responseCodes.value_or(nullptr)))
            for (const auto& entry : list->entries)
                if (auto code = std::dynamic_pointer_cast<ResponseCodeObject>(entry))
                    codes.emplace(code->value.value_or(-1),
                                  ResponseCodeText{code->type.value_or(-1), code->description.value_or("")});
    }

    std::set<std::string, std::less<>> readable;
    for (const auto& entry : entries_)
        if (entry.operation == kReadOperation) readable.insert(entry.carried.begin(), entry.carried.end());
    for (const auto& item : bench.items().items()) {
        const auto name = item->name();
        // A readable variable of the local class is no device variable.
        if (item->kind() == dd::kVariable && readable.count(name) && !hasClass(name, kLocalClass)) {
            deviceVariables_.push_back(name);
            deviceSet_.insert(name);
        }
    }
}

// Linear search; the first entry matching both numbers wins, null when none does.
const CatalogEntry* Catalog::find(std::int32_t command, std::int32_t transaction) const {
    for (const auto& entry : entries_)
        if (entry.command == command && entry.transaction == transaction) return &entry;
    return nullptr;
}

// False for a variable the catalog never saw.
bool Catalog::hasClass(std::string_view variable, std::int32_t bit) const {
    auto found = classes_.find(variable);
    return found != classes_.end() && found->second.count(bit);
}

// The member pointer chooses which list is searched: carried for reads, requested for writes.
std::vector<const CatalogEntry*> Catalog::entriesNaming(std::int32_t operation,
                                                        std::vector<std::string> CatalogEntry::*list,
                                                        std::string_view variable) const {
    std::vector<const CatalogEntry*> found;
    for (const auto& entry : entries_)
        if (entry.operation == operation &&
            std::find((entry.*list).begin(), (entry.*list).end(), variable) != (entry.*list).end())
            found.push_back(&entry);
    return found;
}

std::vector<const CatalogEntry*> Catalog::readsOf(std::string_view variable) const {
    return entriesNaming(kReadOperation, &CatalogEntry::carried, variable);
}

// Writes requesting the fewest variables come first; the sort is stable, so ties keep catalog
// order.
std::vector<const CatalogEntry*> Catalog::writesOf(std::string_view variable) const {
    auto writes = entriesNaming(kWriteOperation, &CatalogEntry::requested, variable);
    std::stable_sort(writes.begin(), writes.end(), [](const CatalogEntry* a, const CatalogEntry* b) {
        return a->requested.size() < b->requested.size();
    });
    return writes;
}

// None when the command item has no map entry or the code is not listed.
std::optional<Catalog::ResponseCodeText> Catalog::responseCode(const CatalogEntry& entry, std::int32_t code) const {
    auto command = responseCodes_.find(entry.commandItem);
    if (command == responseCodes_.end()) return std::nullopt;
    auto found = command->second.find(code);
    if (found == command->second.end()) return std::nullopt;
    return found->second;
}

// Response code types 1 and 2 count as warnings; every other type does not.
bool isWarning(std::int32_t responseCodeType) { return responseCodeType == 1 || responseCodeType == 2; }

} // namespace wb
