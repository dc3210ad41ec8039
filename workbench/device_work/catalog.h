#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "hart/transaction_codec.h"
#include "workbench/workbench.h"

namespace wb {

// Class bits of variables as the host reads them.
inline constexpr std::int32_t kUnitClass = 3;        // unit holders: the unit code a member exchange carries
inline constexpr std::int32_t kDynamicClass = 9;     // measured or reported continuously
inline constexpr std::int32_t kDiagnosticClass = 10; // status the device reports
inline constexpr std::int32_t kLocalClass = 12;  // held by the host, never in the device

// The class bits a variable's evaluated attributes set.
std::set<std::int32_t> classBitsOf(const VariableObject& variable);

// Whether a variable is the host's bookkeeping rather than a setting a person
// reads: held by the host, a unit holder of the member exchanges, a name of
// the host's own (starting "__"), or without a label of its own. Evaluated.
bool isHostInternal(const VariableObject& variable);

// Command operation codes.
inline constexpr std::int32_t kReadOperation = 0;
inline constexpr std::int32_t kWriteOperation = 1;

// One transaction of the description, as the host frames it.
struct CatalogEntry {
    std::string commandItem;
    std::int32_t command = 0;
    std::int32_t transaction = 0;
    std::int32_t operation = 0;
    std::vector<hart::Field> request, reply;
    std::vector<std::string> carried;   // the reply's variables after the two status items, each once
    std::vector<std::string> requested; // the request's variables, each once
    std::vector<std::uint8_t> fixedRequest; // the request's bytes where it holds constants only
    bool constantRequest = false;
    std::size_t requestBytes = 0, replyBytes = 0; // data, status bytes included

    // Two transactions whose requests are the same bytes get the same reply
    // from the device: they read the same data.
    bool sameRequestAs(const CatalogEntry& other) const {
        return constantRequest && other.constantRequest && command == other.command &&
               fixedRequest == other.fixedRequest;
    }
};

// What the description says about talking to the device: every transaction
// of the evaluated commands, and the variables the device holds. Built once
// from the store; commands and variable types do not depend on values.
class Catalog {
public:
    explicit Catalog(Workbench& bench);

    const std::vector<CatalogEntry>& entries() const { return entries_; }
    const CatalogEntry* find(std::int32_t command, std::int32_t transaction) const;

    // Variables the device holds: not local, and carried by the reply of
    // some read command. In declaration order.
    const std::vector<std::string>& deviceVariables() const { return deviceVariables_; }
    bool isDeviceVariable(std::string_view name) const { return deviceSet_.count(name) != 0; }
    bool hasClass(std::string_view variable, std::int32_t bit) const;

    // The read transactions whose replies carry the variable, in catalog order.
    std::vector<const CatalogEntry*> readsOf(std::string_view variable) const;
    // The write transactions whose requests carry the variable, the ones
    // carrying the fewest other variables first.
    std::vector<const CatalogEntry*> writesOf(std::string_view variable) const;

    // The transaction that identifies the device (command 0).
    const CatalogEntry& identification() const { return *find(0, 0); }

    // The variable of the device status byte every reply carries.
    const std::string& deviceStatusVariable() const { return identification().reply.at(1).variable; }

    // The response code's type and description in the transaction's command
    // item; none when its list holds no such code.
    struct ResponseCodeText {
        std::int32_t type = 0;
        std::string description; // all language segments
    };
    std::optional<ResponseCodeText> responseCode(const CatalogEntry& entry, std::int32_t code) const;

private:
    std::vector<const CatalogEntry*> entriesNaming(std::int32_t operation, std::vector<std::string> CatalogEntry::*list,
                                                   std::string_view variable) const;

    std::vector<CatalogEntry> entries_;
    std::vector<std::string> deviceVariables_;
    std::set<std::string, std::less<>> deviceSet_;
    std::map<std::string, std::set<std::int32_t>, std::less<>> classes_;
    std::map<std::string, std::map<std::int32_t, ResponseCodeText>, std::less<>> responseCodes_;
};

// Response-code types that mean the device did what was asked, with a warning.
bool isWarning(std::int32_t responseCodeType);

} // namespace wb
