#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "host/item.h"

namespace host {

// A text local of a method body with a fixed size (a status or a display string).
class CharArray {
public:
    virtual ~CharArray() = default;
    virtual void SetSize(std::int32_t size) = 0;
    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual std::uint8_t Byte(std::int32_t index) const = 0;
};

// One local of a method body, handed over by reference so that a dialog can
// show or fill it.
using LocalRef = std::variant<std::int32_t*, Ptr<CharArray>, std::vector<std::int32_t>*>;

// The platform's keyed collection.
class KeyedCollection {
public:
    virtual ~KeyedCollection() = default;
    virtual void Add(const std::string& key, const LocalRef& value) = 0;
    virtual std::int32_t Count() const = 0;
};

// Second interface of the builtins service; it has no operations.
class BuiltinsExtension {
public:
    virtual ~BuiltinsExtension() = default;
};

using ItemIds = std::vector<std::int32_t>;

// The service through which a method body talks to the user and the device.
// Integer results: 0 is success.
class Builtins {
public:
    virtual ~Builtins() = default;

    virtual Ptr<BuiltinsExtension> QueryBuiltinsExtension() = 0;

    // Dialogs.
    virtual std::int32_t Acknowledge(const std::string& text, const ItemIds& ids) = 0;
    virtual std::int32_t DelayWithMessage(std::int32_t seconds, const std::string& text,
                                          const ItemIds& ids) = 0;
    virtual std::int32_t GetLocalVariableValue(const std::string& text, const ItemIds& ids,
                                               std::int32_t& local) = 0;
    virtual std::int32_t GetDeviceVariableValue(const std::string& text, const ItemIds& ids,
                                                const std::string& variable) = 0;
    virtual std::int32_t SelectFromList(const std::string& text, const ItemIds& ids,
                                        const std::string& options) = 0;
    virtual std::string DictionaryText(const std::string& text) = 0;
    virtual void SetLocals(Ptr<KeyedCollection> locals) = 0;

    // Values of variables.
    virtual std::int32_t IntegerValue(const std::string& variable) = 0;
    virtual double NumericValue(const std::string& variable) = 0;
    virtual std::int32_t AssignInteger(const std::string& variable, std::int32_t value) = 0;
    virtual std::int32_t AssignCode(const std::string& variable, std::int32_t value) = 0;
    virtual std::int32_t PutInteger(const std::string& variable, std::int32_t value) = 0;
    virtual std::int32_t AssignFloat(const std::string& variable, double value) = 0;
    virtual std::int32_t AssignFromVariable(const std::string& destination,
                                            const std::string& source) = 0;
    virtual std::int32_t ItemIdOf(const std::string& variable) = 0;
    virtual void SaveValues() = 0;

    // Device communication.
    virtual std::int32_t SendCommand(std::int32_t command, Ptr<CharArray> status) = 0;
    virtual std::int32_t SendTransaction(std::int32_t command, std::int32_t transaction) = 0;
    virtual std::int32_t SendTransactionWithStatus(std::int32_t command, std::int32_t transaction,
                                                   Ptr<CharArray> status) = 0;
    virtual std::int32_t DisplayResponseStatus(std::int32_t command, std::int32_t responseCode) = 0;
    virtual std::int32_t LastCommandResult() = 0;

    // Masks: which failed sends request an abort.
    virtual void SetCommErrorMask(std::int32_t bits, std::int32_t on) = 0;
    virtual void SetDeviceStatusMask(std::int32_t bits, std::int32_t on) = 0;
    virtual void SetResponseCodeMask(std::int32_t on) = 0;
    virtual void SetNoDeviceMask(std::int32_t on) = 0;
    virtual void SetCommErrorMask2(std::int32_t bits, std::int32_t on) = 0;
    virtual void SetDeviceStatusMask2(std::int32_t bits, std::int32_t on) = 0;
    virtual void SetResponseCodeMask2(std::int32_t on) = 0;
    virtual void SetNoDeviceMask2(std::int32_t on) = 0;

    // Aborts.
    virtual std::int32_t AddAbortMethod(const std::string& method) = 0;
    virtual std::int32_t RemoveAbortMethod(const std::string& method) = 0;
    virtual Ptr<ItemRefList> AbortMethods() = 0;
    virtual void ProcessAbort() = 0;
    virtual void AbortRequested(bool& requested) = 0;
};

} // namespace host
