#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/variant.h"
#include "workbench/device_work/session.h"

namespace wb {

// A user's edit runs the variable's edit actions around the entry; a
// download writes the value it holds without them.
enum class WriteKind { Edit, Download };

// A variable the write left stale, read again.
struct ReadBack {
    std::string variable;
    host::Variant before, after;
};

struct WriteResult {
    host::Variant requested;
    host::Variant before;    // what the device held
    host::Variant holds;     // what it holds now, as the device says
    bool written = false;    // the device took the value, perhaps with a warning
    std::string message;     // the device's warning or refusal, or the action that stopped the write
    std::int32_t responseCode = 0; // of the write's reply
    std::string responseText;      // the response code with the description's text
    std::vector<ReadBack> readBack;
};

// Refuses, with UsageError and one line naming the variable, what the host
// must not send: a variable no command writes, one that does not apply or is
// read-only under the device's current values (saying so where only the lock
// is in the way), a value of the wrong kind or size, outside the limits (for
// the range values: the sensor's), not among the enumeration's entries or
// the index's values.
void checkWrite(DeviceSession& session, const std::string& variable, const host::Variant& value);

// Refuses, with UsageError naming the variable, a value its type cannot hold
// (kind, size, signedness, text length, a date of the calendar), as the store
// evaluates the type.
void checkHolds(Workbench& store, const std::string& variable, const host::Variant& value);

// Why checkWrites refuses every value of the variable under the store's
// values (no command writes it, it does not apply, it is read-only or
// locked); none where a value that fits could be written.
std::optional<std::string> writeRefusal(Workbench& store, const Catalog& catalog, const std::string& variable,
                                        const std::string& whose);

// Variables and the values to write into them, in the order they go out.
using Writes = std::vector<std::pair<std::string, host::Variant>>;

// Checks every write of one piece of work before the first is sent, each as
// checkWrite does, against the store as the earlier writes will leave it (an
// access code written first unlocks what follows). whose names what the
// store holds in the refusals ("the device's current values"). The store
// holds its own values again afterwards.
void checkWrites(Workbench& store, const Catalog& catalog, const Writes& writes, const std::string& whose);

// Reads from the device what decides the writes' attributes, then checks
// them all against the device's values.
void checkWrites(DeviceSession& session, const Writes& writes);

// Writes one variable as a host does: reads what decides its attributes from
// the device, checks the write, runs the pre-edit and post-edit actions (for
// an edit) and the pre-write actions, sends the transaction that carries it,
// runs the post-write actions, and reads back what the refresh relations mark
// stale. A device that refuses leaves the store with what the device holds.
// The write is recorded as attempted before its request goes out and its
// outcome once it is known.
WriteResult writeVariable(DeviceSession& session, const std::string& variable, const host::Variant& value,
                          WriteKind kind);

// Whether two values go over the wire as the same bytes for the variable.
bool sameOnWire(const VariableObject& variable, const host::Variant& a, const host::Variant& b);

} // namespace wb
