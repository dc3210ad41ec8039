#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/command.h"
#include "workbench/item_objects.h"

namespace wb {

class DataItemObject final : public HostObject<host::DataItem> {
public:
    using HostObject::HostObject;
    void Type(std::int32_t v) override { record("Type", v); type = v; }
    void Ref(host::Ptr<host::ItemRef> r) override { record("Ref", r); ref = r; }
    void Mask(std::int32_t v) override { record("Mask", v); mask = v; }
    void Info(bool v) override { record("Info", v); info = v; }
    void Value(std::int16_t v) override { record("Value", v); value = v; }

    std::optional<std::int32_t> type, mask;
    std::optional<host::Ptr<host::ItemRef>> ref;
    std::optional<bool> info;
    std::optional<std::int16_t> value;
};

class DataItemListObject final : public HostObject<host::DataItemList> {
public:
    using HostObject::HostObject;
    void Add(host::Ptr<host::DataItem> item, std::int32_t before, std::int32_t after) override {
        record("Add", item, before, after);
        insertAt(items, std::move(item), before, after, "DataItemList.Add");
    }
    std::vector<host::Ptr<host::DataItem>> items;
};

class TransactionObject final : public HostObject<host::Transaction> {
public:
    using HostObject::HostObject;
    void Number(std::int32_t v) override { record("Number", v); number = v; }
    void Request(host::Ptr<host::DataItemList> l) override { record("Request", l); request = l; }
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

class TransactionListObject final : public HostObject<host::TransactionList> {
public:
    using HostObject::HostObject;
    void Add(host::Ptr<host::Transaction> t) override {
        record("Add", t);
        transactions.push_back(std::move(t));
    }
    std::vector<host::Ptr<host::Transaction>> transactions;
};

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

class ResponseCodeListObject final : public HostObject<host::ResponseCodeList> {
public:
    using HostObject::HostObject;
    void Add(host::Ptr<host::ResponseCode> c) override {
        record("Add", c);
        codes.push_back(std::move(c));
    }
    std::vector<host::Ptr<host::ResponseCode>> codes;
};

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
    host::Ptr<host::ResponseCodeList> ResponseCodes() override {
        record("ResponseCodes");
        return responseCodes.value_or(nullptr);
    }

    std::optional<std::int32_t> number, operation;
    std::shared_ptr<TransactionListObject> transactions;
    std::optional<host::Ptr<host::ResponseCodeList>> responseCodes;
};

} // namespace wb
