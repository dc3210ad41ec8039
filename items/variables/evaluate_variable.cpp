/*
 * Turns a static VariableDef into attributes on a host variable object by running eight step
 * functions in one of three fixed orders. evaluateVariable picks the order from def.order through
 * stepsOf and passes every step the same definition, context and attribute object, so later steps
 * build on what earlier ones wrote. Most steps write only what the definition supplies;
 * classBitsStep resets the class flags on every run. typeStep hands off to numeric, enumeration,
 * bit-enumeration or index parts, and these, like handlingStep, may read live variables or arrays
 * through ctx.kernel.
 */
#include <array>

#include "common/access_codes.h"
#include "common/item_kind.h"
#include "common/references.h"
#include "common/shared_steps.h"
#include "common/values.h"
#include "items/variables/variables.h"

namespace dd {

namespace {

using Step = void (*)(const VariableDef&, const Context&, host::VariableAttrs&);

// With alwaysValid the predicate is never called; otherwise validity is set to true and then
// replaced by the predicate's result. With neither field present, the object's validity is left as
// it was.
void validityStep(const VariableDef& def, const Context& ctx, host::VariableAttrs& obj) {
    if (def.alwaysValid) {
        obj.Validity(true);
    } else if (def.validity) {
        obj.Validity(true);
        obj.Validity(def.validity(ctx));
    }
}

// Label, help and constant unit share one rule: they are written only when the definition holds
// the optional, and otherwise the object keeps its current value.
void labelStep(const VariableDef& def, const Context&, host::VariableAttrs& obj) {
    if (def.label) obj.Label(std::string(*def.label));
}

void helpStep(const VariableDef& def, const Context&, host::VariableAttrs& obj) {
    if (def.help) obj.Help(std::string(*def.help));
}

// Flags are reset unconditionally, then flag n is set for each bit n from 0 through 12 that is set
// in classBits, so bits above 12 never reach the object.
void classBitsStep(const VariableDef& def, const Context&, host::VariableAttrs& obj) {
    auto flags = resetClassFlags(obj);
    for (std::int32_t bit = 0; bit <= 12; ++bit)
        if (def.classBits & (1u << bit)) flags->Set(bit, true);
}

void unitStep(const VariableDef& def, const Context&, host::VariableAttrs& obj) {
    if (def.constantUnit) obj.ConstantUnit(std::string(*def.constantUnit));
}

// std::visit builds the host Variant from whichever alternative the Number currently holds,
// keeping that alternative's type.
host::Variant asVariant(const Number& number) {
    return std::visit([](auto v) { return host::Variant(v); }, number);
}

// The description an entry takes from the same value of another variable's
// enumeration, read anew for every entry.
std::string copiedDescription(const Context& ctx, std::string_view source, std::int32_t value) {
    // Each hop from the kernel lookup to the type passes through require, tagged with the name of
    // the call. An empty string is returned when the source type has no entry for the value.
    auto variable = ctx.kernel.FindVariable(makeRef(ctx.classes, source, kVariable));
    auto view = require(require(variable, "Kernel.FindVariable")->AsItem(), "AsItem")->AsVariable();
    auto type = require(require(view, "ItemAttrs.AsVariable")->Type(), "VariableAttrs.Type");
    auto entry = type->EnumEntry(value);
    return entry ? entry->Description() : std::string();
}

// Defaults are written first so later lines can override them. Each later MinValue(0, …) call
// overwrites the same slot, so def.min beats by.minBy, which beats by.min; likewise def.max beats
// by.maxBy. Example: request_preambles, with no limitsBy, ends with limits 2..20 and %G formats.
void numericPart(const VariableDef& def, const Context& ctx, host::VariableType& type) {
    type.Factor(host::Variant(std::int32_t{1}));
    type.DisplayFormat("%G");
    type.EditFormat("%G");
    type.Option(0);
    const ConditionalLimits none;
    const ConditionalLimits& by = def.limitsBy ? *def.limitsBy : none;
    if (by.min) type.MinValue(0, asVariant(*by.min));
    if (by.minBy) type.MinValue(0, asVariant(by.minBy(ctx)));
    if (def.min) type.MinValue(0, asVariant(*def.min));
    if (by.maxBy) type.MaxValue(0, asVariant(by.maxBy(ctx)));
    if (def.max) type.MaxValue(0, asVariant(*def.max));
    if (by.displayFormatBy) type.DisplayFormat(std::string(by.displayFormatBy(ctx)));
    if (def.displayFormat) type.DisplayFormat(std::string(*def.displayFormat));
    if (def.editFormat) type.EditFormat(std::string(*def.editFormat));
}

// Static entries go in first, in def.entries order, and def.entriesBy may append more afterwards.
// With descriptionsFrom set, each description comes from the named variable and help is emptied;
// otherwise both are copied verbatim, language segments included.
void enumerationPart(const VariableDef& def, const Context& ctx, host::VariableType& type) {
    type.HighestValue(def.highest);
    const bool copied = !def.descriptionsFrom.empty();
    for (const EnumDef& e : def.entries) {
        auto entry = ctx.classes.NewEnumEntry();
        entry->Value(e.value);
        entry->Description(copied ? copiedDescription(ctx, def.descriptionsFrom, e.value)
                                  : std::string(e.description));
        entry->Help(copied ? std::string() : std::string(e.help));
        type.AddEnum(e.value, entry);
    }
    if (def.entriesBy) {
        EnumEntries chosen(ctx, type);
        def.entriesBy(ctx, chosen);
    }
}

// Help, actions and class are cleared on every entry. Unless withoutStatusClasses is set, bits
// 0–15 of b.statusClasses form the status class set, and each OutputClassDef becomes an output
// class carrying its kind, manual and bad settings.
void bitEnumerationPart(const VariableDef& def, const Context& ctx, host::VariableType& type) {
    type.HighestBit(def.highest);
    const bool copied = !def.descriptionsFrom.empty();
    for (const BitEnumDef& b : def.bitEntries) {
        auto entry = ctx.classes.NewBitEnumEntry();
        entry->Value(b.bit);
        entry->Description(copied ? copiedDescription(ctx, def.descriptionsFrom, b.bit)
                                  : std::string(b.description));
        entry->Help("");
        entry->Actions(nullptr);
        entry->Class(nullptr);
        if (def.withoutStatusClasses) {
            entry->StatusClasses(nullptr);
        } else {
            auto statusClasses = ctx.classes.NewStatusClassSet();
            for (std::int32_t index = 0; index < 16; ++index)
                if (b.statusClasses & (1u << index)) statusClasses->Set(index, true);
            auto outputs = ctx.classes.NewOutputClassList();
            for (const OutputClassDef& o : b.outputClasses) {
                auto output = ctx.classes.NewOutputClass();
                output->Kind(o.kind);
                output->Set(0, o.manual);
                output->Set(1, o.bad);
                outputs->Add(output);
            }
            statusClasses->OutputClasses(outputs);
            entry->StatusClasses(statusClasses);
        }
        type.AddBitEnum(b.bit, entry);
    }
}

// The valid values of an index are the indices of its array's elements now.
void indexPart(const VariableDef& def, const Context& ctx, host::VariableType& type) {
    // The array's elements are walked 1-based from 1 to Count, so three elements contribute three
    // indices in element order and an empty array leaves the list empty. Each index is narrowed to
    // 16 bits.
    auto found = ctx.kernel.FindArray(makeRef(ctx.classes, def.indexedArray, kValueArray));
    auto array = require(require(found, "Kernel.FindArray")->AsItem(), "AsItem")->AsArray();
    type.IndexedArray(array);
    auto values = ctx.classes.NewValueList();
    type.IndexValues(values);
    auto elements = require(require(array, "ItemAttrs.AsArray")->Elements(), "ArrayAttrs.Elements");
    const std::int32_t count = elements->Count();
    for (std::int32_t i = 1; i <= count; ++i)
        values->Add(host::Variant(static_cast<std::int16_t>(elements->Item(i)->Index())));
}

// Only Float and Integer get a fresh VariableType; every other code reuses the object's existing
// type, so the object must already carry one. Size is skipped for Float. Text and date codes stop
// after code and size.
void typeStep(const VariableDef& def, const Context& ctx, host::VariableAttrs& obj) {
    if (!def.type) return;
    const TypeCode code = *def.type;
    host::Ptr<host::VariableType> type;
    if (code == TypeCode::Float || code == TypeCode::Integer) {
        type = ctx.classes.NewVariableType();
        obj.Type(type);
    } else {
        type = require(obj.Type(), "VariableAttrs.Type");
    }
    type->Code(static_cast<std::int32_t>(code));
    if (code != TypeCode::Float && def.size) type->Size(*def.size);
    switch (code) {
    case TypeCode::Float:
    case TypeCode::Integer:
    case TypeCode::Unsigned: return numericPart(def, ctx, *type);
    case TypeCode::Enumerated: return enumerationPart(def, ctx, *type);
    case TypeCode::BitEnumerated: return bitEnumerationPart(def, ctx, *type);
    case TypeCode::Index: return indexPart(def, ctx, *type);
    default: return; // texts and dates: code and size only
    }
}

// An output table's values may be written while the device is unlocked, has
// the S-version, shows the table and has it switched to editing.
bool tableEditable(const Context& ctx) {
    // The unlock check short-circuits. Past it, true needs S-version 1, select type 2 and tab
    // option 1 together.
    if (!valueEquals(readVariable(ctx, "manu_alarm_enable_code"), accessCodes().unlock)) return false;
    const bool sVersion = valueEquals(readVariable(ctx, "manu_s_version_enabled"), 1);
    const bool table = valueEquals(readVariable(ctx, "manu_output_select_type"), 2);
    return sVersion && table && valueEquals(readVariable(ctx, "manu_output_tab_option"), 1);
}

// NotSet returns before the reset. ReadOnly sets bit 1, WriteOnly bit 0, ReadWrite both. The
// conditional cases always set bit 1 and add bit 0 when their condition holds; LockDependent adds
// it for any code other than the lock code, including codes that are neither lock nor unlock.
void handlingStep(const VariableDef& def, const Context& ctx, host::VariableAttrs& obj) {
    if (def.handling == Handling::NotSet) return;
    resetHandling(obj);
    switch (def.handling) {
    case Handling::ReadOnly: obj.Handling(1, true); return;
    case Handling::WriteOnly: obj.Handling(0, true); return;
    case Handling::ReadWrite: break;
    case Handling::UnlockDependent: {
        const bool unlocked = valueEquals(readVariable(ctx, "manu_alarm_enable_code"), accessCodes().unlock);
        obj.Handling(1, true);
        if (!unlocked) return;
        break;
    }
    case Handling::LockDependent: {
        const bool locked = valueEquals(readVariable(ctx, "manu_alarm_enable_code"), accessCodes().lock);
        obj.Handling(1, true);
        if (locked) return;
        break;
    }
    case Handling::TableEdit: {
        const bool editable = tableEditable(ctx);
        obj.Handling(1, true);
        if (!editable) return;
        break;
    }
    case Handling::NotSet: return;
    }
    if (def.handling == Handling::ReadWrite) obj.Handling(1, true);
    obj.Handling(0, true);
}

// A slot with an empty name is skipped, leaving the object's list untouched. postEditBy, when
// present, replaces def.postEdit only in the loop's copy; an empty result also skips that slot.
void actionsStep(const VariableDef& def, const Context& ctx, host::VariableAttrs& obj) {
    using Setter = void (host::VariableAttrs::*)(host::Ptr<host::ItemRefList>);
    const std::pair<std::string_view, Setter> actions[] = {
        {def.preEdit, &host::VariableAttrs::PreEditActions},
        {def.postEdit, &host::VariableAttrs::PostEditActions},
        {def.postRead, &host::VariableAttrs::PostReadActions},
        {def.preWrite, &host::VariableAttrs::PreWriteActions},
        {def.postWrite, &host::VariableAttrs::PostWriteActions},
    };
    for (auto [method, set] : actions) {
        if (set == &host::VariableAttrs::PostEditActions && def.postEditBy) method = def.postEditBy(ctx);
        if (method.empty()) continue;
        auto list = ctx.classes.NewItemRefList();
        list->Add(makeRef(ctx.classes, method, kMethod), 1, 0);
        (obj.*set)(list);
    }
}

// All three orders run validity first and actions last. kIdentification writes help before label
// and handling before the type; kCodeTable runs the type before class bits.
constexpr std::array<Step, 8> kTemplate = {validityStep, labelStep,  helpStep,     classBitsStep,
                                           unitStep,     typeStep,   handlingStep, actionsStep};
constexpr std::array<Step, 8> kIdentification = {validityStep, helpStep, labelStep, handlingStep,
                                                 classBitsStep, unitStep, typeStep, actionsStep};
constexpr std::array<Step, 8> kCodeTable = {validityStep, labelStep, helpStep,     typeStep,
                                            classBitsStep, unitStep, handlingStep, actionsStep};

// Every other StepOrder value falls back to kTemplate.
const std::array<Step, 8>& stepsOf(StepOrder order) {
    switch (order) {
    case StepOrder::Identification: return kIdentification;
    case StepOrder::CodeTable: return kCodeTable;
    default: return kTemplate;
    }
}

} // namespace

// Called through a definition's entriesBy callback, so these entries follow enumerationPart's
// static ones. Help is always left empty.
void EnumEntries::add(std::int32_t value, std::string_view description) {
    auto entry = ctx_.classes.NewEnumEntry();
    entry->Value(value);
    entry->Description(std::string(description));
    entry->Help("");
    type_.AddEnum(value, entry);
}

// Requires a non-null object and returns the same pointer after all eight steps.
host::Ptr<host::VariableAttrs> evaluateVariable(const VariableDef& def, const Context& ctx,
                                                host::Ptr<host::VariableAttrs> obj) {
    auto& attrs = *require(obj, "VariableAttrs");
    for (Step step : stepsOf(def.order)) step(def, ctx, attrs);
    return obj;
}

// Refreshes validity alone, leaving labels, type, handling and actions as they are.
void evaluateVariableValidity(const VariableDef& def, const Context& ctx, host::VariableAttrs& obj) {
    validityStep(def, ctx, obj);
}

} // namespace dd
