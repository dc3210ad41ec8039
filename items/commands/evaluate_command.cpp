#include <string>

#include "common/item_kind.h"
#include "common/references.h"
#include "items/commands/commands.h"

namespace dd {

namespace {

constexpr std::string_view kDynamicVariables = "dynamic_variables";

// Every reply begins with these two, ahead of the command's own fields.
constexpr DataItemDef kStatusItems[] = {variable("response_code"), variable("device_status")};

host::Ptr<host::DataItem> buildItem(const DataItemDef& def, const Context& ctx) {
    auto item = ctx.classes.NewDataItem();
    switch (def.source) {
    case DataItemDef::Source::Constant:
        item->Type(0);
        item->Value(def.value);
        return item;
    case DataItemDef::Source::Variable:
        item->Type(1);
        item->Ref(makeRef(ctx.classes, def.name, kVariable));
        break;
    case DataItemDef::Source::DynamicVariable:
        item->Type(1);
        // A failed navigation is reported and leaves the item without a reference.
        item->Ref(resolveArrayMember(ctx, kDynamicVariables, def.element, def.name,
                                     MemberTarget::Variable, def.at));
        break;
    }
    item->Mask(def.mask);
    if (def.info) item->Info(true);
    return item;
}

// The host's Add(item, 1, 0) puts each item ahead of the others, so the
// fields go in from the last to the first and the list ends in frame order.
// The list is got back from the transaction for every item.
template <class GetList>
void addItems(std::span<const DataItemDef> items, const Context& ctx, GetList list,
              const char* getter) {
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        auto item = buildItem(*it, ctx);
        require(list(), getter)->Add(item, 1, 0);
    }
}

void addTransaction(const TransactionDef& def, const Context& ctx, host::CommandAttrs& obj) {
    auto transaction = ctx.classes.NewTransaction();
    transaction->Number(def.number);
    transaction->Request(ctx.classes.NewDataItemList());
    addItems(def.request, ctx, [&] { return transaction->Request(); }, "Transaction.Request");
    transaction->Reply(ctx.classes.NewDataItemList());
    const auto reply = [&] { return transaction->Reply(); };
    addItems(def.reply, ctx, reply, "Transaction.Reply");
    addItems(kStatusItems, ctx, reply, "Transaction.Reply");
    require(obj.Transactions(), "CommandAttrs.Transactions")->Add(transaction);
}

void addResponseCodes(std::span<const ResponseCodeDef> codes, const Context& ctx,
                      host::CommandAttrs& obj) {
    obj.ResponseCodes(ctx.classes.NewResponseCodeList());
    for (const ResponseCodeDef& def : codes) {
        auto code = ctx.classes.NewResponseCode();
        code->Value(def.value);
        code->Type(static_cast<std::int32_t>(def.type));
        code->Description(std::string(def.description));
        code->Help("");
        require(obj.ResponseCodes(), "CommandAttrs.ResponseCodes")->Add(code);
    }
}

} // namespace

host::Ptr<host::CommandAttrs> evaluateCommand(const CommandDef& def, const Context& ctx,
                                              host::Ptr<host::CommandAttrs> obj) {
    auto& attrs = *require(obj, "CommandAttrs");
    attrs.Number(def.number);
    attrs.Operation(static_cast<std::int32_t>(def.operation));
    const TransactionDef single{.number = 0, .request = def.request, .reply = def.reply};
    const auto transactions = def.transactions.empty() ? std::span(&single, 1) : def.transactions;
    for (const TransactionDef& transaction : transactions) addTransaction(transaction, ctx, attrs);
    addResponseCodes(def.responseCodes, ctx, attrs);
    return obj;
}

} // namespace dd
