/*
 * Checks and carries out writes of device variables through a DeviceSession. A check refuses with
 * UsageError, in this order: is there any writing command, does the variable apply, is it
 * writable, does a write transaction fit the current validity, and does the value fit the type,
 * range, enumerations and sensor limits. writeVariable reads what decides the variable, checks it,
 * runs the edit and pre-write actions, records the attempt and exchanges. On acceptance it runs
 * the post-write actions, reads again what the change leaves stale and records the outcome. The
 * checkWrites overloads check a batch, applying each earlier value for a while through
 * AppliedValues.
 */
#include "workbench/device_work/writing.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "common/item_kind.h"
#include "hart/field_codec.h"
#include "workbench/device_work/variable_state.h"
#include "workbench/device_work/work_record.h"
#include "workbench/export.h"
#include "workbench/transaction_fields.h"
#include "workbench/value_input.h"

namespace wb {

namespace {

// Null where the variable's type is not a VariableTypeObject; checkValue refuses such a variable.
const VariableTypeObject* typeOf(const VariableObject& variable) {
    return dynamic_cast<const VariableTypeObject*>(variable.type.get());
}

std::string shown(const host::Variant& value) { return valueJson(value).dump(); }

// Each refusal is a UsageError whose text starts with the variable's name, e.g. "x cannot be
// written: it is read-only".
[[noreturn]] void refuse(const std::string& variable, const std::string& why) {
    throw UsageError(variable + " cannot be written: " + why);
}

// misfit gives a description of what the field type needs only when the value does not fit; a
// fitting value passes silently.
void refuseMisfit(const VariableObject& variable, const host::Variant& value) {
    if (auto why = misfit(fieldTypeOf(variable), value))
        refuse(variable.name(), "it " + *why + ", not " + shown(value));
}

void checkValue(const VariableObject& variable, const host::Variant& value) {
    const auto name = variable.name();
    if (!typeOf(variable)) refuse(name, "its type is unknown");
    const auto& type = *typeOf(variable);
    const auto field = fieldTypeOf(variable);
    // An empty value is refused before it is converted to a number.
    if (value.isEmpty()) refuse(name, "it needs a value");
    refuseMisfit(variable, value);
    // Only entry 0 of the min and max maps bounds the value, and only where it is a number. A
    // missing or non-numeric bound leaves that side open.
    const double number = value.toNumber();
    if (auto min = type.minValues.find(0); min != type.minValues.end() && min->second.isNumber() &&
                                           number < min->second.toNumber())
        refuse(name, shown(value) + " is below its minimum " + shown(min->second));
    if (auto max = type.maxValues.find(0); max != type.maxValues.end() && max->second.isNumber() &&
                                           number > max->second.toNumber())
        refuse(name, shown(value) + " is above its maximum " + shown(max->second));
    // The cast truncates toward zero, so 2.7 would be checked as 2 in the enumeration and bit
    // checks.
    const auto integer = static_cast<std::int64_t>(number);
    // An enumerated type without entries accepts any value. Otherwise the value must be one of the
    // keys, and the refusal lists all of them.
    if (field.code == hart::kEnumerated && !type.enums.entries.empty() &&
        !type.enums.at(static_cast<std::int32_t>(integer))) {
        std::string values;
        for (const auto& [key, entry] : type.enums.entries) values += (values.empty() ? "" : ", ") + std::to_string(key);
        refuse(name, shown(value) + " is not one of its values (" + values + ")");
    }
    // All known bits are ORed into a mask. For example, 6 against bits 1 and 4 leaves bit 2
    // outside the mask of 5 and is refused.
    if (field.code == hart::kBitEnumerated) {
        std::int64_t known = 0;
        for (const auto& [bit, entry] : type.bitEnums.entries) known |= bit;
        if (integer & ~known) refuse(name, shown(value) + " sets bits it does not have");
    }
    // An index must equal one of the list's values as a number. Where indexValues is not a
    // ValueListObject, no check is made.
    if (field.code == hart::kIndex && type.indexValues) {
        auto list = std::dynamic_pointer_cast<ValueListObject>(*type.indexValues);
        if (list && std::none_of(list->values.begin(), list->values.end(),
                                 [&](const host::Variant& v) { return v.toNumber() == number; }))
            refuse(name, shown(value) + " is not one of its index values");
    }
}

// The range values lie within the limits of the sensor, which the device
// reports in the range's unit; the types leave them unbounded.
struct SensorBound {
    std::string_view variable, limit;
    bool upper;
};
constexpr SensorBound kSensorBounds[] = {
    {"meas_upper_range_value", "meas_upper_sensor_limit", true},
    {"meas_lower_range_value", "meas_lower_sensor_limit", false},
};

// Only the variables named in kSensorBounds are checked. A limit or value that is not a number
// skips the check.
void checkSensorBounds(Workbench& bench, const std::string& variable, const host::Variant& value) {
    for (const auto& bound : kSensorBounds) {
        if (bound.variable != variable) continue;
        const auto& limit = heldValue(bench, std::string(bound.limit));
        if (!limit.isNumber() || !value.isNumber()) continue;
        if (bound.upper && value.toNumber() > limit.toNumber())
            refuse(variable, shown(value) + " is above the sensor's upper limit " + shown(limit));
        if (!bound.upper && value.toNumber() < limit.toNumber())
            refuse(variable, shown(value) + " is below the sensor's lower limit " + shown(limit));
    }
}

// The write transaction for the variable whose other variables apply now.
const CatalogEntry* writeEntry(Workbench& bench, const Catalog& catalog, const std::string& variable) {
    // Takes the first write transaction, in catalog order, whose requested variables other than
    // this one are all valid now. Gives nullptr when none is.
    for (const auto* entry : catalog.writesOf(variable))
        if (std::all_of(entry->requested.begin(), entry->requested.end(), [&](const std::string& name) {
                return name == variable || evaluateVariable(bench, name).valid;
            }))
            return entry;
    return nullptr;
}

const CatalogEntry* writeEntry(DeviceSession& session, const std::string& variable) {
    return writeEntry(session.bench(), session.catalog(), variable);
}

// Refuses what no value could change: who writes it, whether it applies, the handling.
VariableState checkWritable(Workbench& bench, const Catalog& catalog, const std::string& variable,
                            const std::string& whose) {
    auto state = evaluateVariable(bench, variable);
    // The first reason that holds is the one given, so a variable no command writes is refused for
    // that, whatever its validity.
    if (catalog.writesOf(variable).empty()) refuse(variable, "no command of the device writes it");
    if (!state.valid) refuse(variable, "it does not apply under " + whose);
    if (!state.writable) {
        // A variable that is not writable now, but would be with the unlock code, is reported as
        // locked rather than read-only.
        if (writableWhenUnlocked(bench, variable))
            refuse(variable, "the device is locked (unlock it with: ddhost run meth_access_device --device sim, "
                             "or the --device written to)");
        refuse(variable, "it is read-only");
    }
    // whose names the values the check ran under, for example kDeviceValues or those of a
    // configuration being written.
    if (!writeEntry(bench, catalog, variable)) refuse(variable, "no command writes it under " + whose);
    return state;
}

void checkWriteIn(Workbench& bench, const Catalog& catalog, const std::string& variable, const host::Variant& value,
                  const std::string& whose) {
    // The value is looked at only after the variable itself passes, so a read-only variable is
    // refused whatever value it is given.
    const auto state = checkWritable(bench, catalog, variable, whose);
    checkValue(*state.object, value);
    checkSensorBounds(bench, variable, value);
}

// The variable, what decides its attributes and what its write carries.
std::vector<std::string> decidingValues(DeviceSession& session, const std::string& variable) {
    // Names may repeat here. The list is the input to DeviceSession::read, which reads each
    // variable once.
    auto wanted = evaluateVariable(session.bench(), variable).inputs;
    wanted.push_back(variable);
    for (const auto* entry : session.catalog().writesOf(variable))
        wanted.insert(wanted.end(), entry->requested.begin(), entry->requested.end());
    for (const auto& bound : kSensorBounds)
        if (bound.variable == variable) wanted.emplace_back(bound.limit);
    return wanted;
}

const std::string kDeviceValues = "the device's current values";

// Gives variables values for a while; the store holds its own again after.
class AppliedValues {
public:
    explicit AppliedValues(Workbench& bench) : bench_(bench) {}
    // Every value is put back first and only then evaluated again, so each evaluation sees the
    // store's own values and not a mix of real and applied ones.
    ~AppliedValues() {
        for (const auto& [name, value] : held_) bench_.setValue(name, value);
        for (const auto& [name, value] : held_) evaluateVariable(bench_, name);
    }
    AppliedValues(const AppliedValues&) = delete;
    AppliedValues& operator=(const AppliedValues&) = delete;

    void apply(const std::string& name, const host::Variant& value) {
        // emplace keeps an existing entry, so a name applied twice is still restored to its value
        // from before the first apply.
        held_.emplace(name, heldValue(bench_, name)); // the first value held is the store's own
        bench_.setValue(name, value);
    }
    bool applied(const std::string& name) const { return held_.count(name) != 0; }

private:
    Workbench& bench_;
    std::map<std::string, host::Variant> held_;
};

std::vector<std::string> without(std::vector<std::string> names, const std::string& name) {
    std::erase(names, name);
    return names;
}

// Runs the methods of an action list; the first that ends through its abort
// methods stops the list and is named.
std::optional<std::string> runActions(DeviceSession& session, const std::vector<std::string>& methods) {
    // Stops at the first method that does not run to its end. A session without a method runner
    // returns false there, so any non-empty list then stops at its first method.
    for (const auto& method : methods)
        if (!session.runMethod(method)) return method;
    return std::nullopt;
}

} // namespace

// Compares the encoded bytes under the variable's field type, so values that differ but encode
// alike count as the same. Where either cannot be encoded, Variant equality decides.
bool sameOnWire(const VariableObject& variable, const host::Variant& a, const host::Variant& b) {
    const auto field = fieldTypeOf(variable);
    const auto ea = hart::encodeField(field, a), eb = hart::encodeField(field, b);
    if (ea && eb) return ea.value() == eb.value();
    return a == b;
}

// Checks only that the value fits the field type, not its range or whether it can be written.
void checkHolds(Workbench& store, const std::string& variable, const host::Variant& value) {
    refuseMisfit(*evaluateVariable(store, variable).object, value);
}

// Gives the refusal's text instead of throwing; exceptions other than UsageError still propagate.
std::optional<std::string> writeRefusal(Workbench& store, const Catalog& catalog, const std::string& variable,
                                        const std::string& whose) {
    try {
        checkWritable(store, catalog, variable, whose);
    } catch (const UsageError& e) {
        return e.what();
    }
    return std::nullopt;
}

void checkWrite(DeviceSession& session, const std::string& variable, const host::Variant& value) {
    checkWriteIn(session.bench(), session.catalog(), variable, value, kDeviceValues);
}

void checkWrites(Workbench& store, const Catalog& catalog, const Writes& writes, const std::string& whose) {
    // Each write is checked under the values of the writes before it, so a variable that applies
    // only once another is set passes. All applied values are put back when applied goes out of
    // scope, also after a refusal.
    AppliedValues applied(store);
    for (const auto& [variable, value] : writes) {
        checkWriteIn(store, catalog, variable, value, whose);
        applied.apply(variable, value);
    }
}

void checkWrites(DeviceSession& session, const Writes& writes) {
    auto& bench = session.bench();
    std::vector<std::string> wanted;
    for (const auto& [variable, value] : writes) {
        const auto more = decidingValues(session, variable);
        wanted.insert(wanted.end(), more.begin(), more.end());
    }
    // One read with inputs brings in what decides all the writes under the device's values before
    // any of them is applied.
    session.read(wanted, true);

    AppliedValues applied(bench);
    for (const auto& [variable, value] : writes) {
        // The earlier writes may make other values decide this one: those
        // the command does not write are read as the device holds them.
        auto unread = decidingValues(session, variable);
        // Variables already fresh, or given a value by an earlier write, are not read again;
        // reading an applied one would replace it with the device's value.
        std::erase_if(unread, [&](const std::string& name) { return session.isFresh(name) || applied.applied(name); });
        if (!unread.empty()) session.read(unread, true);
        checkWriteIn(bench, session.catalog(), variable, value, kDeviceValues);
        applied.apply(variable, value);
    }
}

WriteResult writeVariable(DeviceSession& session, const std::string& variable, const host::Variant& value,
                          WriteKind kind) {
    auto& bench = session.bench();
    // The store's copies of what decides the variable are brought from the device before the same
    // checks as checkWrite run.
    session.read(decidingValues(session, variable), true);
    checkWrite(session, variable, value);

    auto object = evaluateVariable(bench, variable).object;
    WriteResult result;
    result.requested = value;
    result.before = object->currentValue;
    // Puts the store's value back and returns the result as not written, with holds equal to
    // before and the reason as its message.
    auto keep = [&](const std::string& why) {
        bench.setValue(variable, result.before);
        result.holds = result.before;
        result.message = why;
        return result;
    };
    // Edit actions run only for an Edit; pre-write actions run for every kind.
    if (kind == WriteKind::Edit)
        if (auto stopped = runActions(session, actionNames(object->preEdit)))
            return keep("pre-edit action " + *stopped + " ended through its abort methods");
    // Set in the store before the post-edit and pre-write actions, so they see the new value.
    bench.setValue(variable, value);
    if (kind == WriteKind::Edit)
        if (auto stopped = runActions(session, actionNames(evaluateVariable(bench, variable).object->postEdit)))
            return keep("post-edit action " + *stopped + " ended through its abort methods");
    if (auto stopped = runActions(session, actionNames(evaluateVariable(bench, variable).object->preWrite)))
        return keep("pre-write action " + *stopped + " ended through its abort methods");

    // Device values before the exchange; changedSince later compares against them to find what the
    // write and post-write actions changed.
    const auto held = snapshotOf(bench, session.catalog().deviceVariables());
    const auto* entry = writeEntry(session, variable);
    // The attempt is committed before anything is sent, so a write cut short still shows in the
    // history.
    const auto attempt = session.record(writeAttempt(session, variable, result.before, value, kind));
    // The transaction count tells, when the exchange throws, whether the request went out: an
    // unchanged count is recorded as "not sent".
    const auto sentBefore = session.figures().transactions;
    DeviceReply reply;
    try {
        reply = session.exchange(*entry);
    } catch (const std::exception& e) {
        if (attempt) session.record(writeCutShort(*attempt, e.what(), session.figures().transactions != sentBefore));
        throw;
    }
    // Recorded once the device's answer and what it leaves are known.
    const auto recorded = [&] {
        if (attempt) session.record(writeOutcome(session, *attempt, variable, result));
        return result;
    };
    // A nonzero response code is a refusal unless the catalog knows it as a warning. A code the
    // catalog does not list counts as a refusal.
    if (reply.responseCode != 0) {
        const auto code = session.catalog().responseCode(*entry, reply.responseCode);
        const auto text = session.responseText(*entry, reply.responseCode);
        result.responseCode = reply.responseCode;
        result.responseText = text;
        if (!code || !isWarning(code->type)) {
            // The store gets its old value back and the variable is read again, so holds shows
            // what the device answered with.
            session.markStale({variable});
            bench.setValue(variable, result.before);
            session.read({variable});
            result.holds = heldValue(bench, variable);
            result.message = "the device refused: " + text;
            return recorded();
        }
        // A warning falls through and is treated as written, keeping the warning's text as the
        // message.
        result.message = "the device warns: " + text;
    }
    result.written = true;
    result.holds = heldValue(bench, variable);
    try {
        runActions(session, actionNames(evaluateVariable(bench, variable).object->postWrite));
        // The variable itself counts as changed even where its value came back the same, so the
        // relations it triggers still refresh.
        auto changed = changedSince(bench, held);
        if (std::find(changed.begin(), changed.end(), variable) == changed.end()) changed.push_back(variable);
        const auto stale = without(staleAfter(bench, changed).items, variable);
        session.markStale(stale);
        // held has every device variable, and read reads only device variables, so at finds each
        // name read.
        for (const auto& name : session.read(stale).read)
            result.readBack.push_back({name, held.at(name), heldValue(bench, name)});
    } catch (const std::exception&) {
        recorded(); // the device took the value; what follows it did not come
        throw;
    }
    // holds is taken again, because the post-write actions and the reads may have changed the
    // variable.
    result.holds = heldValue(bench, variable);
    return recorded();
}

} // namespace wb
