/*
 * Stores that the server fills through the host interfaces while it computes a variable's
 * attributes: flags, enumeration and bit-enumeration entries, output and status classes, value
 * lists, the variable's type and the variable itself. Each setter first passes the call and its
 * arguments to record and then keeps the value in a public field, and the rest of the workbench
 * reads those fields directly instead of calling back through the interfaces. An optional field
 * stays empty until its setter runs, which tells a value never set apart from one set to a default
 * or to null. A VariableObject has its class flags and type from construction on;
 * VariableTypeObject keeps entries in KeyedEntries, so their order is that of first addition.
 */
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/variable.h"
#include "workbench/item_objects.h"

namespace wb {

// A set of numbered flags; remembers each flag ever set.
template <class Interface>
class FlagSet final : public HostObject<Interface> {
public:
    using HostObject<Interface>::HostObject;
    void Set(std::int32_t bit, bool value) override {
        this->record("Set", bit, value);
        // A later Set for the same bit overwrites the earlier value; a bit set to false stays in
        // the map as false. Bits are ordered by number, not by call.
        bits[bit] = value;
    }
    std::map<std::int32_t, bool> bits;
};

using ClassFlagsObject = FlagSet<host::ClassFlags>;

class EnumEntryObject final : public HostObject<host::EnumEntry> {
public:
    using HostObject::HostObject;
    void Value(std::int32_t v) override { record("Value", v); value = v; }
    void Description(const std::string& text) override { record("Description", text); description = text; }
    // Reading is recorded as well, and an unset description reads as empty text.
    std::string Description() const override {
        record("Description");
        return description.value_or("");
    }
    void Help(const std::string& text) override { record("Help", text); help = text; }

    std::optional<std::int32_t> value;
    std::optional<std::string> description, help;
};

class OutputClassObject final : public HostObject<host::OutputClass> {
public:
    using HostObject::HostObject;
    void Kind(std::int32_t k) override { record("Kind", k); kind = k; }
    // Flags keep the last value given per flag number, as FlagSet does.
    void Set(std::int32_t flag, bool v) override { record("Set", flag, v); flags[flag] = v; }

    std::optional<std::int32_t> kind;
    std::map<std::int32_t, bool> flags;
};

using OutputClassListObject = AppendList<host::OutputClassList, host::Ptr<host::OutputClass>>;

class StatusClassSetObject final : public HostObject<host::StatusClassSet> {
public:
    using HostObject::HostObject;
    void Set(std::int32_t index, bool v) override { record("Set", index, v); bits[index] = v; }
    void OutputClasses(host::Ptr<host::OutputClassList> list) override {
        record("OutputClasses", list);
        outputClasses = list;
    }
    host::Ptr<host::OutputClassList> OutputClasses() override {
        record("OutputClasses");
        // Gives null both when never set and when set to null.
        return outputClasses.value_or(nullptr);
    }

    std::map<std::int32_t, bool> bits;
    std::optional<host::Ptr<host::OutputClassList>> outputClasses;
};

class BitEnumEntryObject final : public HostObject<host::BitEnumEntry> {
public:
    using HostObject::HostObject;
    void Value(std::int32_t v) override { record("Value", v); value = v; }
    void Description(const std::string& text) override { record("Description", text); description = text; }
    void Help(const std::string& text) override { record("Help", text); help = text; }
    void Actions(host::Ptr<host::ItemRefList> a) override { record("Actions", a); actions = a; }
    void Class(host::Ptr<host::ClassFlags> c) override { record("Class", c); classFlags = c; }
    void StatusClasses(host::Ptr<host::StatusClassSet> s) override {
        record("StatusClasses", s);
        statusClasses = s;
    }

    std::optional<std::int32_t> value;
    std::optional<std::string> description, help;
    // Each of these is nullopt until set and may then hold a null pointer, so "set to nothing"
    // stays distinct from "never set".
    std::optional<host::Ptr<host::ItemRefList>> actions;
    std::optional<host::Ptr<host::ClassFlags>> classFlags;
    std::optional<host::Ptr<host::StatusClassSet>> statusClasses;
};

class ValueListObject final : public HostObject<host::ValueList> {
public:
    using HostObject::HostObject;
    // Values are kept in call order, duplicates included.
    void Add(const host::Variant& v) override { record("Add", v); values.push_back(v); }
    std::vector<host::Variant> values;
};

// Entries kept in the order added; an entry added again under a value it
// already holds replaces the old one in its place.
template <class Entry>
struct KeyedEntries {
    // Lookups are linear scans over this vector.
    std::vector<std::pair<std::int32_t, host::Ptr<Entry>>> entries;

    // A repeated key keeps the position of its first addition. E.g. put(1,a), put(2,b), put(1,c)
    // leaves [(1,c), (2,b)].
    void put(std::int32_t key, host::Ptr<Entry> entry) {
        for (auto& [k, e] : entries)
            if (k == key) return void(e = std::move(entry));
        entries.emplace_back(key, std::move(entry));
    }
    // First entry with the key, or null when none has it.
    host::Ptr<Entry> at(std::int32_t key) const {
        for (const auto& [k, e] : entries)
            if (k == key) return e;
        return nullptr;
    }
};

class VariableTypeObject final : public HostObject<host::VariableType> {
public:
    using HostObject::HostObject;
    void Code(std::int32_t v) override { record("Code", v); code = v; }
    void Size(std::int16_t v) override { record("Size", v); size = v; }
    void Factor(const host::Variant& v) override { record("Factor", v); factor = v; }
    void Option(std::int16_t v) override { record("Option", v); option = v; }
    void DisplayFormat(const std::string& v) override { record("DisplayFormat", v); displayFormat = v; }
    void EditFormat(const std::string& v) override { record("EditFormat", v); editFormat = v; }
    // Minimum and maximum values are indexed by n; a repeated n overwrites the earlier value.
    void MinValue(std::int32_t n, const host::Variant& v) override { record("MinValue", n, v); minValues[n] = v; }
    void MaxValue(std::int32_t n, const host::Variant& v) override { record("MaxValue", n, v); maxValues[n] = v; }
    void HighestValue(std::int32_t v) override { record("HighestValue", v); highestValue = v; }
    void HighestBit(std::int32_t v) override { record("HighestBit", v); highestBit = v; }
    void AddEnum(std::int32_t v, host::Ptr<host::EnumEntry> e) override {
        record("AddEnum", v, e);
        enums.put(v, std::move(e));
    }
    void AddBitEnum(std::int32_t bit, host::Ptr<host::BitEnumEntry> e) override {
        record("AddBitEnum", bit, e);
        bitEnums.put(bit, std::move(e));
    }
    // Looks the entry up by the key it was added under, not by the entry's own Value, and gives
    // null for an absent key.
    host::Ptr<host::EnumEntry> EnumEntry(std::int32_t v) override {
        record("EnumEntry", v);
        return enums.at(v);
    }
    void IndexedArray(host::Ptr<host::ArrayAttrs> a) override { record("IndexedArray", a); indexedArray = a; }
    void IndexValues(host::Ptr<host::ValueList> v) override { record("IndexValues", v); indexValues = v; }

    // True once any attribute has been given, even a zero size or a null array pointer, since only
    // the presence of each optional counts. E.g. a type given just Size(0) is touched.
    bool touched() const {
        return code || size || factor || option || displayFormat || editFormat ||
               !minValues.empty() || !maxValues.empty() || highestValue || highestBit ||
               !enums.entries.empty() || !bitEnums.entries.empty() || indexedArray || indexValues;
    }

    std::optional<std::int32_t> code, highestValue, highestBit;
    std::optional<std::int16_t> size, option;
    std::optional<host::Variant> factor;
    std::optional<std::string> displayFormat, editFormat;
    std::map<std::int32_t, host::Variant> minValues, maxValues;
    KeyedEntries<host::EnumEntry> enums;
    KeyedEntries<host::BitEnumEntry> bitEnums;
    std::optional<host::Ptr<host::ArrayAttrs>> indexedArray;
    std::optional<host::Ptr<host::ValueList>> indexValues;
};

class VariableObject final : public Declared<host::VariableAttrs> {
public:
    // Both objects share the variable's recorder, so their calls land in the same record;
    // ClassFlags() and Type() return these objects until Type replaces the type, which may be with
    // null.
    explicit VariableObject(Recorder& recorder)
        : Declared(recorder), classFlags(std::make_shared<ClassFlagsObject>(recorder)),
          type(std::make_shared<VariableTypeObject>(recorder)) {}

    void Label(const std::string& t) override { record("Label", t); label = t; }
    void Help(const std::string& t) override { record("Help", t); help = t; }
    void ConstantUnit(const std::string& t) override { record("ConstantUnit", t); constantUnit = t; }
    // There is no setter for flags: the server writes into the object handed out here.
    host::Ptr<host::ClassFlags> ClassFlags() override {
        record("ClassFlags");
        return classFlags;
    }
    void Handling(std::int32_t flag, bool v) override { record("Handling", flag, v); handling[flag] = v; }
    void Validity(bool v) override { record("Validity", v); validity = v; }
    // The getter reports isValid, so an unset validity reads as true.
    bool Validity() override {
        record("Validity");
        return isValid();
    }
    // A type of another class is kept as given, but value_text's typeOf then finds no entries or
    // display format in it.
    void Type(host::Ptr<host::VariableType> t) override { record("Type", t); type = std::move(t); }
    host::Ptr<host::VariableType> Type() override {
        record("Type");
        return type;
    }
    void PreEditActions(host::Ptr<host::ItemRefList> a) override { record("PreEditActions", a); preEdit = a; }
    void PostEditActions(host::Ptr<host::ItemRefList> a) override { record("PostEditActions", a); postEdit = a; }
    void PostReadActions(host::Ptr<host::ItemRefList> a) override { record("PostReadActions", a); postRead = a; }
    void PreWriteActions(host::Ptr<host::ItemRefList> a) override { record("PreWriteActions", a); preWrite = a; }
    void PostWriteActions(host::Ptr<host::ItemRefList> a) override { record("PostWriteActions", a); postWrite = a; }
    host::Variant CurrentValue() override {
        record("CurrentValue");
        // Gives the value Workbench::setValue stored; nothing in this class changes it.
        return currentValue;
    }

    // A variable is valid until its rule says otherwise.
    bool isValid() const { return validity.value_or(true); }

    std::optional<std::string> label, help, constantUnit;
    host::Ptr<host::ClassFlags> classFlags;
    std::map<std::int32_t, bool> handling;
    std::optional<bool> validity;
    host::Ptr<host::VariableType> type;
    std::optional<host::Ptr<host::ItemRefList>> preEdit, postEdit, postRead, preWrite, postWrite;
    host::Variant currentValue;
};

} // namespace wb
