/*
 * Connects the description's transactions to a HART link. send builds a request from a command and
 * transaction, exchanges it through the device addressing, and stores the reply's values in the
 * workbench; listen does the same for burst frames addressed to this device. Build failures and
 * port errors both leave as host::Error with source Device.Send. With a serial port the master
 * counts all link traffic, while on a shared link spent_ sums only this device's transactions.
 */
#include "workbench/link_device.h"

#include <string>

#include "host/error.h"
#include "workbench/device_transactions.h"

namespace wb {

namespace {

constexpr const char* kSource = "Device.Send";

[[noreturn]] void cannotSend(std::int32_t command, std::int32_t transaction, const std::string& why) {
    throw host::Error(host::kInvalidArgument, kSource,
                      "cannot send command " + std::to_string(command) + ", transaction " +
                          std::to_string(transaction) + ": " + why);
}

// The reply as the host sees it; its values go to the store.
DeviceReply decoded(Workbench& bench, const TransactionFields& fields, const hart::Frame& frame) {
    DeviceReply reply;
    reply.answered = true;
    const auto status = hart::replyStatus(frame);
    reply.commErrors = status->commErrors;
    reply.responseCode = status->responseCode;
    reply.deviceStatus = status->deviceStatus;
    // With communication errors the reply carries only the status fields, and no data is decoded.
    if (status->commErrors) return reply;
    // A reply the description cannot read still answered; its values stay out of the store.
    if (auto values = replyValues(fields, frame.data)) {
        reply.values = std::move(values).value();
        storeValues(bench, reply.values);
    }
    return reply;
}

} // namespace

LinkDevice::LinkDevice(std::unique_ptr<hart::Transport> port, hart::LinkSettings settings)
    : port_(std::move(port)), master_(std::make_shared<hart::Master>(*port_, settings)), link_(master_) {
    port_->open();
}

LinkDevice::LinkDevice(std::shared_ptr<hart::FrameLink> link, hart::DeviceAddressing addressing)
    : link_(std::move(link)), addressing_(addressing) {}

void LinkDevice::setPollingAddress(std::uint8_t address) {
    // On a serial line the master is told the new address as well as the addressing used for
    // transactions.
    if (master_) master_->setPollingAddress(address);
    addressing_.setPollingAddress(address);
}

DeviceReply LinkDevice::send(Workbench& bench, std::int32_t command, std::int32_t transaction,
                             const hart::Values& assigned) {
    // The command number is cast to one byte for the transaction, so 256 is refused here rather
    // than sent as 0.
    if (command < 0 || command > 255) cannotSend(command, transaction, "a command number is one byte");
    auto fields = deviceTransaction(bench, command, transaction, assigned);
    if (!fields) cannotSend(command, transaction, fields.error().message);
    auto request = requestData(bench, fields.value(), assigned);
    if (!request) cannotSend(command, transaction, request.error().message);

    hart::Outcome outcome;
    try {
        outcome = addressing_.transact(*link_, static_cast<std::uint8_t>(command), request.value());
    } catch (const hart::PortError& e) {
        throw host::Error(host::kInvalidArgument, kSource, e.what());
    }
    spent_ += outcome.spent;
    // Without a reply the result is a default-constructed reply; tries is filled in either way.
    DeviceReply reply = outcome.reply ? decoded(bench, fields.value(), *outcome.reply) : DeviceReply{};
    reply.tries = outcome.tries;
    return reply;
}

std::optional<BurstReply> LinkDevice::listen(Workbench& bench, std::chrono::milliseconds wait) {
    try {
        // The deadline covers the whole call, so frames that are passed by use up the same wait.
        const auto deadline = link_->now() + wait;
        while (auto frame = link_->listen(deadline)) {
            // Another device's bursts, and those the description cannot read, pass by.
            const auto& mine = addressing_.uniqueAddress();
            if (!mine || frame->address.unique != mine || !hart::replyStatus(*frame)) continue;
            // Burst frames are read as transaction 0 with nothing assigned.
            auto fields = deviceTransaction(bench, frame->command, 0, {});
            if (!fields) continue;
            return BurstReply{frame->command, decoded(bench, fields.value(), *frame)};
        }
    } catch (const hart::PortError& e) {
        throw host::Error(host::kInvalidArgument, kSource, e.what());
    }
    return std::nullopt;
}

void LinkDevice::forgetHeard() {
    try {
        link_->forgetHeard();
    } catch (const hart::PortError& e) {
        throw host::Error(host::kInvalidArgument, kSource, e.what());
    }
}

LinkFigures linkFigures(const hart::LinkCounts& counts) {
    return {counts.requests, counts.retries, counts.bytesSent, counts.bytesReceived,
            std::chrono::duration_cast<std::chrono::microseconds>(counts.busy)};
}

LinkFigures LinkDevice::figures() const {
    // A serial line's own master counts its listening too.
    return linkFigures(master_ ? link_->counts() : spent_);
}

} // namespace wb
