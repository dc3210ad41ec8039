/*
 * Wraps a Device so that every send passes through it. Each send is logged as an exchange, and
 * sends of write transactions are also logged as changes, with the values the request carried and
 * how the device answered. The catalog decides whether a transaction is a read or a write.
 * lockState replays the change log to judge the access code's state.
 */
#include "workbench/device_work/device_changes.h"

#include <algorithm>

#include "common/access_codes.h"
#include "workbench/device_transactions.h"
#include "workbench/device_work/variable_state.h"

namespace wb {

ChangeRecordingDevice::ChangeRecordingDevice(std::shared_ptr<Device> device, Workbench& bench,
                                             std::shared_ptr<const Catalog> catalog)
    : device_(std::move(device)), catalog_(catalog ? std::move(catalog) : std::make_shared<const Catalog>(bench)) {}

DeviceReply ChangeRecordingDevice::send(Workbench& bench, std::int32_t command, std::int32_t transaction,
                                        const hart::Values& assigned) {
    // The exchange is logged only after sendChange returns, so a send that throws leaves a change
    // but no exchange.
    auto reply = sendChange(bench, command, transaction, assigned);
    exchanges_.push_back({command, transaction, reply.answered, reply.responseCode});
    return reply;
}

DeviceReply ChangeRecordingDevice::sendChange(Workbench& bench, std::int32_t command, std::int32_t transaction,
                                              const hart::Values& assigned) {
    // A method names a member by its group; the transaction is the member's.
    // Most sends name their transaction itself, which the catalog knows.
    const auto* entry = catalog_->find(command, transaction);
    if (!entry) {
        const auto fields = deviceTransaction(bench, command, transaction, assigned);
        entry = fields ? catalog_->find(command, fields.value().number) : nullptr;
    }
    // Sends the catalog cannot place, and reads, go straight to the device and are not logged as
    // changes.
    if (!entry || entry->operation == kReadOperation) return device_->send(bench, command, transaction, assigned);

    // What the request carries, taken before the reply's values go into the store.
    DeviceChange change{command, transaction, entry->commandItem, {}, ChangeOutcome::Confirmed};
    // Unit holders are dropped from sent unless the request carries nothing else. A request of a
    // value and its unit code keeps only the value; a request of only a unit code keeps it. An
    // empty request counts as only units.
    const bool onlyUnits = std::all_of(entry->requested.begin(), entry->requested.end(),
                                       [&](const std::string& name) { return catalog_->hasClass(name, kUnitClass); });
    for (const auto& name : entry->requested) {
        if (!onlyUnits && catalog_->hasClass(name, kUnitClass)) continue;
        const auto given = assigned.find(name);
        // The value comes from the send's assignments, falling back to the store; it is taken now
        // because the reply's values go into the store during the send.
        change.sent.emplace_back(name, given != assigned.end() ? given->second : heldValue(bench, name));
    }
    DeviceReply reply;
    try {
        reply = device_->send(bench, command, transaction, assigned);
    } catch (...) { // the line broke: the request may have gone out
        change.outcome = ChangeOutcome::Unanswered;
        changes_.push_back(std::move(change));
        throw;
    }
    if (!reply.answered) {
        change.outcome = ChangeOutcome::Unanswered;
    } else if (reply.commErrors) {
        change.outcome = ChangeOutcome::Refused; // it heard the request broken and did not act on it
    } else if (reply.responseCode != 0) {
        // A nonzero code counts as confirmed only when the command item lists it with a warning
        // type; a code missing from the list counts as refused.
        const auto code = catalog_->responseCode(*entry, reply.responseCode);
        if (!code || !isWarning(code->type)) change.outcome = ChangeOutcome::Refused;
    }
    changes_.push_back(std::move(change));
    return reply;
}

// Replays the access-code writes in order, ignoring refused ones. A confirmed write sets Unlocked
// or Locked. An unanswered write sets MaybeUnlocked, unless the state is already Locked and the
// code sent was not the unlock code. For example, a confirmed lock followed by an unanswered lock
// stays Locked, while a confirmed unlock followed by any unanswered write becomes MaybeUnlocked.
LockState ChangeRecordingDevice::lockState() const {
    auto state = LockState::Untouched;
    for (const auto& change : changes_)
        for (const auto& [name, value] : change.sent) {
            if (name != dd::kAccessCodeVariable || change.outcome == ChangeOutcome::Refused) continue;
            const bool unlocks = value.isNumber() && value.toNumber() == dd::accessCodes().unlock;
            if (change.outcome == ChangeOutcome::Unanswered)
                state = unlocks || state != LockState::Locked ? LockState::MaybeUnlocked : state;
            else
                state = unlocks ? LockState::Unlocked : LockState::Locked;
        }
    return state;
}

} // namespace wb
