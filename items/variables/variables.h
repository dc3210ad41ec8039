#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

#include "common/context.h"
#include "host/variable.h"
#include "items/item_table.h"
#include "items/variables/rules.h"

namespace dd {

// Type codes of variables.
enum class TypeCode : std::int32_t {
    Float = 0,
    Integer = 2,
    Unsigned = 3,
    Enumerated = 4,
    BitEnumerated = 5,
    Index = 6,
    Ascii = 7,
    PackedAscii = 8,
    Date = 11,
};

// Which handling flags a routine sets (0 write, 1 read); NotSet leaves them alone.
enum class Handling {
    NotSet,
    ReadOnly,
    WriteOnly,
    ReadWrite,
    UnlockDependent, // writable while the access code holds the unlock code
    LockDependent,   // writable while the access code does not hold the lock code
    TableEdit,       // writable while unlocked on an S-version showing an editable output table
};

// The order of a routine's steps. The host ends up with the same attributes
// either way; the calls it sees come in this order.
enum class StepOrder {
    Template,       // validity, label, help, class bits, unit, type, handling, actions
    Identification, // help, label, handling, class bits, type
    CodeTable,      // type, class bits
};

// A class bit set, bit b as 1 << b.
constexpr std::uint16_t bits(std::initializer_list<int> set) {
    std::uint16_t mask = 0;
    for (int bit : set) mask = static_cast<std::uint16_t>(mask | (1u << bit));
    return mask;
}

// A limit of a numeric type: an integer or a floating-point number.
using Number = std::variant<std::int32_t, double>;

// One entry of an enumeration: value, description, help.
struct EnumDef {
    std::int32_t value;
    std::string_view description;
    std::string_view help = "";
};

// Outputs a set status bit affects: kind 0 dynamic variable, 2 analog output,
// 3 all outputs; whether the output is in manual mode and whether its value is bad.
struct OutputClassDef {
    std::int32_t kind;
    bool manual;
    bool bad;
};

// Status-class indices, as bits of a StatusClassSet.
namespace status {
inline constexpr int kHardware = 0, kSoftware = 1, kProcess = 2, kMode = 3, kData = 4,
                     kMiscellaneous = 5, kState = 7, kSelfCorrecting = 8, kCorrectable = 9,
                     kUncorrectable = 10, kMoreStatus = 13, kIgnoreInTemporaryMaster = 15;
}

// One bit of a bit enumeration. Its help is always the empty text.
struct BitEnumDef {
    std::int32_t bit;
    std::string_view description;
    std::uint16_t statusClasses = 0;
    std::span<const OutputClassDef> outputClasses = {};
};

// Attributes that follow the current values of other variables.
using NumberFn = Number (*)(const Context&);
using TextFn = std::string_view (*)(const Context&);

// Limits and display format by condition, with a fixed minimum beside them.
struct ConditionalLimits {
    std::optional<Number> min = std::nullopt;
    NumberFn minBy = nullptr;
    NumberFn maxBy = nullptr;
    TextFn displayFormatBy = nullptr;
};

// Where entries chosen by condition go: each is added under its value with
// the empty text as help.
class EnumEntries {
public:
    EnumEntries(const Context& ctx, host::VariableType& type) : ctx_(ctx), type_(type) {}
    void add(std::int32_t value, std::string_view description);

private:
    const Context& ctx_;
    host::VariableType& type_;
};

using EntriesFn = void (*)(const Context&, EnumEntries&);

// One variable of the device: everything its routine sets. Optional texts
// that are absent are not set at all; "" sets the empty text.
struct VariableDef {
    std::string_view name;
    StepOrder order = StepOrder::Template;

    // Validity: untouched without a rule, unless set true unconditionally.
    Rule validity = nullptr;
    bool alwaysValid = false;

    std::optional<std::string_view> label = std::nullopt;
    std::optional<std::string_view> help = std::nullopt;
    std::uint16_t classBits = 0;
    std::optional<std::string_view> constantUnit = std::nullopt;

    // Type part. Numeric types get their limits and formats; enumerations
    // their highest value and entries, bit enumerations their highest bit
    // and bits; index types the array they index.
    std::optional<TypeCode> type = std::nullopt;
    std::optional<std::int16_t> size = std::nullopt;
    std::optional<Number> min = std::nullopt;
    std::optional<Number> max = std::nullopt;
    std::optional<std::string_view> displayFormat = std::nullopt;
    std::optional<std::string_view> editFormat = std::nullopt;
    const ConditionalLimits* limitsBy = nullptr;
    std::int32_t highest = 0;
    std::span<const EnumDef> entries = {};
    // Entries by condition, added after the fixed ones.
    EntriesFn entriesBy = nullptr;
    std::span<const BitEnumDef> bitEntries = {};
    // Entries whose descriptions come from this variable's enumeration; the
    // descriptions written with the entries are then not used.
    std::string_view descriptionsFrom = {};
    // Bits that carry no status classes: their status-class set is none.
    bool withoutStatusClasses = false;
    std::string_view indexedArray = {};

    Handling handling = Handling::NotSet;

    // Methods run around edits, reads and writes.
    std::string_view preEdit = {};
    std::string_view postEdit = {};
    TextFn postEditBy = nullptr; // a post-edit method chosen by condition
    std::string_view postRead = {};
    std::string_view preWrite = {};
    std::string_view postWrite = {};
};

// The variable routine: the common template applied to one entry.
host::Ptr<host::VariableAttrs> evaluateVariable(const VariableDef& def, const Context& ctx,
                                                host::Ptr<host::VariableAttrs> obj);

// The validity step of the template on its own.
void evaluateVariableValidity(const VariableDef& def, const Context& ctx,
                              host::VariableAttrs& obj);

const ItemTable<VariableDef>& variableTable();

// Segments, in declaration order.
std::span<const VariableDef> accessAndModeVariables();
std::span<const VariableDef> codeTableVariables();
std::span<const VariableDef> hartIdentityVariables();
std::span<const VariableDef> measurementVariables();
std::span<const VariableDef> controllerInputVariables();
std::span<const VariableDef> outputVariables();
std::span<const VariableDef> relayVariables();
std::span<const VariableDef> processCheckVariables();
std::span<const VariableDef> alarmVariables();
std::span<const VariableDef> holdVariables();
std::span<const VariableDef> deviceInfoVariables();
std::span<const VariableDef> indicesAndUnitsVariables();
std::span<const VariableDef> rangeDataVariables();
std::span<const VariableDef> hostSettingsVariables();

} // namespace dd
