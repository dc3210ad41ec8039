/*
 * Declares the host's variable attributes. VariableAttrs holds the item-level view and hands out
 * its VariableType, which describes the value's encoding, limits and enumerations. Bit
 * enumerations nest further host objects, such as class flags and a status class set with its own
 * output class list, each built separately and attached by a setter.
 */
#pragma once

#include <cstdint>
#include <string>

#include "host/item.h"
#include "host/variant.h"

namespace host {

class ArrayAttrs;

class ClassFlags {
public:
    virtual ~ClassFlags() = default;
    virtual void Set(std::int32_t bit, bool value) = 0;
};

class EnumEntry {
public:
    virtual ~EnumEntry() = default;
    virtual void Value(std::int32_t value) = 0;
    virtual void Description(const std::string& text) = 0;
    virtual std::string Description() const = 0;
    virtual void Help(const std::string& text) = 0;
};

class OutputClass {
public:
    virtual ~OutputClass() = default;
    virtual void Kind(std::int32_t kind) = 0;
    virtual void Set(std::int32_t flag, bool value) = 0;
};

class OutputClassList {
public:
    virtual ~OutputClassList() = default;
    virtual void Add(Ptr<OutputClass> outputClass) = 0;
};

// Status class bits are set by index, while the output classes go in as one list object and are
// read back through the getter.
class StatusClassSet {
public:
    virtual ~StatusClassSet() = default;
    virtual void Set(std::int32_t index, bool value) = 0;
    virtual void OutputClasses(Ptr<OutputClassList> list) = 0;
    virtual Ptr<OutputClassList> OutputClasses() = 0;
};

class BitEnumEntry {
public:
    virtual ~BitEnumEntry() = default;
    virtual void Value(std::int32_t bit) = 0;
    virtual void Description(const std::string& text) = 0;
    virtual void Help(const std::string& text) = 0;
    virtual void Actions(Ptr<ItemRefList> actions) = 0;
    virtual void Class(Ptr<host::ClassFlags> flags) = 0;
    virtual void StatusClasses(Ptr<StatusClassSet> set) = 0;
};

class ValueList {
public:
    virtual ~ValueList() = default;
    virtual void Add(const Variant& value) = 0;
};

class VariableType {
public:
    virtual ~VariableType() = default;
    virtual void Code(std::int32_t code) = 0;
    virtual void Size(std::int16_t size) = 0;
    virtual void Factor(const Variant& factor) = 0;
    virtual void Option(std::int16_t option) = 0;
    virtual void DisplayFormat(const std::string& format) = 0;
    virtual void EditFormat(const std::string& format) = 0;
    // Limits are numbered, so a type can hold more than one minimum and maximum, each given as a
    // Variant.
    virtual void MinValue(std::int32_t number, const Variant& value) = 0;
    virtual void MaxValue(std::int32_t number, const Variant& value) = 0;
    virtual void HighestValue(std::int32_t value) = 0;
    virtual void HighestBit(std::int32_t bit) = 0;
    // Enumeration entries are keyed by value, and EnumEntry(value) reads one back; bit entries are
    // keyed by bit.
    virtual void AddEnum(std::int32_t value, Ptr<host::EnumEntry> entry) = 0;
    virtual void AddBitEnum(std::int32_t bit, Ptr<BitEnumEntry> entry) = 0;
    virtual Ptr<host::EnumEntry> EnumEntry(std::int32_t value) = 0;
    virtual void IndexedArray(Ptr<ArrayAttrs> array) = 0;
    virtual void IndexValues(Ptr<ValueList> values) = 0;
};

class VariableAttrs : public Attrs {
public:
    virtual void Label(const std::string& text) = 0;
    virtual void Help(const std::string& text) = 0;
    virtual void ConstantUnit(const std::string& text) = 0;
    virtual Ptr<host::ClassFlags> ClassFlags() = 0;
    virtual void Handling(std::int32_t flag, bool value) = 0;
    // Validity has both a setter and a getter, so a computed validity can be stored on the object
    // and read back.
    virtual void Validity(bool valid) = 0;
    virtual bool Validity() = 0;
    // Type is a set/get pair, so a fresh VariableType can be attached and then fetched back to be
    // filled.
    virtual void Type(Ptr<VariableType> type) = 0;
    virtual Ptr<VariableType> Type() = 0;
    // Five separate action lists, each an ItemRefList of item references for its stage of edit,
    // read or write.
    virtual void PreEditActions(Ptr<ItemRefList> actions) = 0;
    virtual void PostEditActions(Ptr<ItemRefList> actions) = 0;
    virtual void PostReadActions(Ptr<ItemRefList> actions) = 0;
    virtual void PreWriteActions(Ptr<ItemRefList> actions) = 0;
    virtual void PostWriteActions(Ptr<ItemRefList> actions) = 0;
    // The value comes back as a Variant, so callers check its kind before using it.
    virtual Variant CurrentValue() = 0;
};

} // namespace host
