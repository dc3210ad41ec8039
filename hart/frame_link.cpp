/*
 * Checks whether a reply answers a request and whether it calls for another try, sums link counts,
 * and chooses the address each request to one device goes to. DeviceAddressing::transact sends
 * command 0 in short form to the polling address. It keeps the unique address from a reply without
 * communication errors. Every other command goes in long form to that address, after a command 0
 * when none is known yet. Fixed addressing skips all of this and always uses the address it was
 * given. setPollingAddress drops a learned address, so the next non-zero command identifies the
 * device again.
 */
#include "hart/frame_link.h"

#include <stdexcept>
#include <string>

namespace hart {

namespace {

constexpr std::uint8_t kMaxPollingAddress = 63;
constexpr std::uint8_t kBusy = 32;

} // namespace

LinkCounts& LinkCounts::operator+=(const LinkCounts& other) {
    requests += other.requests;
    retries += other.retries;
    bytesSent += other.bytesSent;
    bytesReceived += other.bytesReceived;
    busy += other.busy;
    return *this;
}

// A long reply is matched by its unique address alone; the polling address is compared only where
// neither frame carries a unique one. Fewer than two data bytes leave no status to read.
bool answers(const Frame& reply, const Frame& request) {
    // The burst bit only says the device bursts.
    return reply.command == request.command && reply.data.size() >= 2 &&
           reply.address.primaryMaster == request.address.primaryMaster &&
           reply.address.unique == request.address.unique &&
           (reply.address.unique || reply.address.pollingAddress == request.address.pollingAddress);
}

bool worthAnotherTry(const Frame& reply, bool retryBusy) {
    const auto status = replyStatus(reply);
    // A reply whose status cannot be read is retried, the same as one reporting communication
    // errors; a busy response code is retried only when retryBusy is set.
    return !status || status->commErrors != 0 || (retryBusy && status->responseCode == kBusy);
}

void DeviceAddressing::setPollingAddress(std::uint8_t address) {
    if (address > kMaxPollingAddress)
        throw std::out_of_range("polling address " + std::to_string(address) + " is not between 0 and 63");
    pollingAddress_ = address;
    // A fixed address survives a polling address change; a learned one was taken from the device
    // at the old polling address.
    if (!fixed_) unique_.reset();
}

Outcome DeviceAddressing::transact(FrameLink& link, std::uint8_t command, std::span<const std::uint8_t> data) {
    Address address;
    if (fixed_) {
        address.unique = unique_;
        return link.transact(address, command, data);
    }
    if (command != 0) {
        if (!unique_) {
            // This call goes down the command 0 branch, which sends a short frame and sets unique_
            // when the reply is good.
            const Outcome identify = transact(link, 0, {});
            // A refusal of command 0 is no reply to this command.
            if (!unique_) return Outcome{std::nullopt, identify.fault, identify.tries, identify.spent};
            address.unique = unique_;
            Outcome outcome = link.transact(address, command, data);
            // The link use of both transactions is summed, while tries and fault come from the
            // second alone.
            outcome.spent += identify.spent;
            return outcome;
        }
        address.unique = unique_;
    } else {
        address.pollingAddress = pollingAddress_;
    }
    Outcome outcome = link.transact(address, command, data);
    if (command == 0 && outcome.reply) {
        const auto status = replyStatus(*outcome.reply);
        // Only a reply without communication errors sets the address; a failed command 0 leaves
        // any address already known in place.
        if (status && !status->commErrors) unique_ = uniqueAddressOf(outcome.reply->data);
    }
    return outcome;
}

} // namespace hart
