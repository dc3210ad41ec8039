/*
 * Interfaces the server fills to describe a device command. A CommandAttrs carries a number, an
 * operation, a TransactionList and a ResponseCodeList. Each Transaction carries a number plus
 * request and reply DataItemLists of DataItems. Nearly every operation is a write, matching the
 * PUT and PUTREF entries of contract_table.h, so data flows from the server into these objects.
 */
#pragma once

#include <cstdint>
#include <string>

#include "host/item.h"

namespace host {

class DataItem {
public:
    virtual ~DataItem() = default;
    virtual void Type(std::int32_t type) = 0;
    virtual void Ref(Ptr<ItemRef> ref) = 0;
    virtual void Mask(std::int32_t mask) = 0;
    virtual void Info(bool info) = 0;
    virtual void Value(std::int16_t value) = 0;
};

// Add with before 1 and after 0 places the item ahead of every item.
class DataItemList {
public:
    virtual ~DataItemList() = default;
    virtual void Add(Ptr<DataItem> item, std::int32_t before, std::int32_t after) = 0;
};

class Transaction {
public:
    virtual ~Transaction() = default;
    virtual void Number(std::int32_t number) = 0;
    virtual void Request(Ptr<DataItemList> items) = 0;
    // Request and Reply each pair a write with a read under one name, as their PUTREF and GET
    // entries in the contract share one dispatch identifier.
    virtual Ptr<DataItemList> Request() = 0;
    virtual void Reply(Ptr<DataItemList> items) = 0;
    virtual Ptr<DataItemList> Reply() = 0;
};

class TransactionList {
public:
    virtual ~TransactionList() = default;
    virtual void Add(Ptr<Transaction> transaction) = 0;
};

class ResponseCode {
public:
    virtual ~ResponseCode() = default;
    virtual void Value(std::int32_t value) = 0;
    virtual void Type(std::int32_t type) = 0;
    virtual void Description(const std::string& text) = 0;
    virtual void Help(const std::string& text) = 0;
};

class ResponseCodeList {
public:
    virtual ~ResponseCodeList() = default;
    virtual void Add(Ptr<ResponseCode> code) = 0;
};

class CommandAttrs : public Attrs {
public:
    virtual void Number(std::int32_t number) = 0;
    virtual void Operation(std::int32_t operation) = 0;
    // Has no setter, so transactions go in through Add on the list this returns.
    virtual Ptr<TransactionList> Transactions() = 0;
    virtual void ResponseCodes(Ptr<ResponseCodeList> codes) = 0;
    virtual Ptr<ResponseCodeList> ResponseCodes() = 0;
};

} // namespace host
