#include "hart/frame_text.h"

#include <cstdio>

namespace hart {

namespace {

std::string hex(unsigned value, int digits) {
    char text[9];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

std::string typeText(FrameType type) {
    switch (type) {
    case FrameType::Burst: return "BACK";
    case FrameType::Request: return "STX";
    case FrameType::Reply: return "ACK";
    }
    return "?";
}

std::string addressText(const Address& address) {
    std::string text = address.primaryMaster ? "" : "secondary ";
    if (address.burst) text += "burst ";
    if (!address.unique) return text + "short " + std::to_string(address.pollingAddress);
    const auto& u = *address.unique;
    return text + "long " + hex(u.manufacturer & 0x3Fu, 2) + "-" + hex(u.deviceType, 2) + "-" + hex(u.deviceId, 6);
}

std::string headerText(const Frame& frame) {
    std::string text = typeText(frame.type) + " " + addressText(frame.address) + " cmd " +
                       std::to_string(frame.command) + " bc " + std::to_string(frame.data.size());
    if (frame.type == FrameType::Request) return text;
    if (const auto status = replyStatus(frame)) {
        text += status->commErrors ? " comm errors " + hex(status->commErrors, 2)
                                   : " rc " + std::to_string(status->responseCode);
        text += " status " + hex(status->deviceStatus, 2);
    }
    return text;
}

} // namespace

std::string hexText(std::span<const std::uint8_t> bytes) {
    std::string text;
    for (auto b : bytes) {
        if (!text.empty()) text += ' ';
        text += hex(b, 2);
    }
    return text;
}

std::string traceLine(const TraceEntry& entry) {
    std::string line = entry.sent ? "> " : "< ";
    if (entry.frame) line += headerText(*entry.frame);
    else line += std::string(toText(entry.fault));
    if (!entry.bytes.empty()) line += " | " + hexText(entry.bytes);
    return line;
}

} // namespace hart
