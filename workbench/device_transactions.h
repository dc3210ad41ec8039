#pragma once

#include <cstdint>

#include "hart/result.h"
#include "hart/transaction_codec.h"
#include "workbench/transaction_fields.h"
#include "workbench/workbench.h"

namespace wb {

// The transaction a send to the device names, with every variable of its
// items evaluated so the codec knows their types. Where several command
// items share the number, the one holding the transaction is taken. A member
// command sent with a group number (1 to 18) instead of a transaction number
// means the member of that group whose index the group's index variable
// holds: assigned first, the store otherwise.
hart::Result<TransactionFields> deviceTransaction(Workbench& bench, std::int32_t command,
                                                  std::int32_t transaction, const hart::Values& assigned);

// The request's data: the values the run assigned, the store's for the rest.
// A variable that can hold one value only (an enumeration of one entry) needs
// none in the store.
hart::Result<std::vector<std::uint8_t>> requestData(const Workbench& bench, const TransactionFields& transaction,
                                                    const hart::Values& assigned);

// What a reply's data carries. A device that refuses may send the response
// code and the status byte alone; then only those two are read.
hart::Result<hart::Values> replyValues(const TransactionFields& transaction, std::span<const std::uint8_t> data);

} // namespace wb
