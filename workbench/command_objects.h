/*
 * Host command objects that log every setter and getter call and keep what was set: data items,
 * transactions with request and reply item lists, response codes, and commands holding their
 * transactions and response codes. Every attribute is an optional, so workbench code can tell an
 * attribute never set from one set to zero, false or empty. The item lists reuse the list
 * templates of item_objects.h.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/command.h"
#include "workbench/item_objects.h"

namespace wb {

// Each setter logs the call first and then stores the value; a later call replaces the earlier
// one.
class DataItemObject final : public HostObject<host::DataItem> {
public:
    using HostObject::HostObject;
    void Type(std::int32_t v) override { record("Type", v); type = v; }
    void Ref(host::Ptr<host::ItemRef> r) override { record("Ref", r); ref = r; }
    void Mask(std::int32_t v) override { record("Mask", v); mask = v; }
    void Info(bool v) override { record("Info", v); info = v; }
    void Value(std::int16_t v) override { record("Value", v); value = v; }

    // Empty until the host sets them; the catalog reads the number and operation of commands this
    // way and defaults unset ones.
    std::optional<std::int32_t> type, mask;
    std::optional<host::Ptr<host::ItemRef>> ref;
    std::optional<bool> info;
    std::optional<std::int16_t> value;
};

using DataItemListObject = PositionedList<host::DataItemList, host::Ptr<host::DataItem>>;

class TransactionObject final : public HostObject<host::Transaction> {
public:
    using HostObject::HostObject;
    void Number(std::int32_t v) override { record("Number", v); number = v; }
    void Request(host::Ptr<host::DataItemList> l) override { record("Request", l); request = l; }
    // Reading is logged too; with no list ever set this returns null rather than making one.
    host::Ptr<host::DataItemList> Request() override {
        record("Request");
        return request.value_or(nullptr);
    }
    void Reply(host::Ptr<host::DataItemList> l) override { record("Reply", l); reply = l; }
    host::Ptr<host::DataItemList> Reply() override {
        record("Reply");
        return reply.value_or(nullptr);
    }

    std::optional<std::int32_t> number;
    std::optional<host::Ptr<host::DataItemList>> request, reply;
};

using TransactionListObject = AppendList<host::TransactionList, host::Ptr<host::Transaction>>;

class ResponseCodeObject final : public HostObject<host::ResponseCode> {
public:
    using HostObject::HostObject;
    void Value(std::int32_t v) override { record("Value", v); value = v; }
    void Type(std::int32_t v) override { record("Type", v); type = v; }
    void Description(const std::string& t) override { record("Description", t); description = t; }
    void Help(const std::string& t) override { record("Help", t); help = t; }

    std::optional<std::int32_t> value, type;
    std::optional<std::string> description, help;
};

using ResponseCodeListObject = AppendList<host::ResponseCodeList, host::Ptr<host::ResponseCode>>;

// Unlike the transaction's item lists, the transaction list exists from construction, so
// Transactions() never returns null and hands out the same list on every call; it has no setter.
class CommandObject final : public Declared<host::CommandAttrs> {
public:
    explicit CommandObject(Recorder& recorder)
        : Declared(recorder), transactions(std::make_shared<TransactionListObject>(recorder)) {}

    void Number(std::int32_t v) override { record("Number", v); number = v; }
    void Operation(std::int32_t v) override { record("Operation", v); operation = v; }
    host::Ptr<host::TransactionList> Transactions() override {
        record("Transactions");
        return transactions;
    }
    void ResponseCodes(host::Ptr<host::ResponseCodeList> l) override {
        record("ResponseCodes", l);
        responseCodes = l;
    }
    // Null when no list was set; the catalog then records no response codes for the command.
    host::Ptr<host::ResponseCodeList> ResponseCodes() override {
        record("ResponseCodes");
        return responseCodes.value_or(nullptr);
    }

    std::optional<std::int32_t> number, operation;
    // Kept as the concrete list type so workbench code reads its entries without a cast.
    std::shared_ptr<TransactionListObject> transactions;
    std::optional<host::Ptr<host::ResponseCodeList>> responseCodes;
};

} // namespace wb
