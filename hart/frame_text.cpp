/*
 * Renders trace entries as single text lines: a direction, then the decoded header or the fault's
 * name, then the bytes in hex with hidden ones shown as "**". FrameTrace::line finds the header
 * layout in the raw bytes. In a whole frame it hides each secret field whose lead matches. In a
 * broken frame it hides everything from the data on when the frame may hold a secret.
 * secretRequest_ carries over from line to line: after a request that held a secret, a reply no
 * field matched hides its data after the status bytes. traceLine uses a fresh FrameTrace with no
 * fields, so it hides nothing.
 */
#include "hart/frame_text.h"

#include <algorithm>
#include <cstdio>
#include <optional>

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
    // The manufacturer is masked to the six bits its address field holds.
    return text + "long " + hex(u.manufacturer & 0x3Fu, 2) + "-" + hex(u.deviceType, 2) + "-" + hex(u.deviceId, 6);
}

std::string headerText(const Frame& frame) {
    std::string text = typeText(frame.type) + " " + addressText(frame.address) + " cmd " +
                       std::to_string(frame.command) + " bc " + std::to_string(frame.data.size());
    // Requests carry no status bytes, so only replies and burst frames get status text.
    if (frame.type == FrameType::Request) return text;
    // A frame whose status cannot be read gets no status text.
    if (const auto status = replyStatus(frame)) {
        text += status->commErrors ? " comm errors " + hex(status->commErrors, 2)
                                   : " rc " + std::to_string(status->responseCode);
        text += " status " + hex(status->deviceStatus, 2);
    }
    return text;
}

// Where a frame's parts sit among its bytes on the wire, as far as its
// header can be read.
struct Layout {
    FrameKind kind;
    std::uint8_t command = 0;
    std::size_t dataStart = 0; // just after the byte count
};

std::optional<Layout> layoutOf(std::span<const std::uint8_t> bytes) {
    std::size_t at = 0;
    while (at < bytes.size() && bytes[at] == kPreamble) ++at;
    // Nothing but preambles, or no bytes at all, leaves no header.
    if (at >= bytes.size()) return std::nullopt;
    const auto kind = kindOfDelimiter(bytes[at]);
    if (!kind) return std::nullopt;
    // Example: a delimiter at index 3 puts the command at 5 for a short address or at 9 for a long
    // one; the data starts two bytes later, after the byte count.
    const std::size_t command = at + 1 + (kind->longAddress ? 5 : 1);
    if (command >= bytes.size()) return std::nullopt;
    return Layout{*kind, bytes[command], command + 2};
}

// The bytes after the header: where a frame's data and checksum are.
std::size_t afterHeader(std::span<const std::uint8_t> bytes) {
    std::size_t at = 0;
    while (at < bytes.size() && bytes[at] == kPreamble) ++at;
    // The point just past the preambles and the first byte after them; min keeps it within the
    // bytes.
    return std::min(at + 1, bytes.size());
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

std::string traceLine(const TraceEntry& entry) { return FrameTrace{}.line(entry); }

std::string FrameTrace::line(const TraceEntry& entry) {
    const auto bytes = entry.bytes;
    std::vector<bool> hidden(bytes.size(), false);
    const auto hideFrom = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < std::min(to, bytes.size()); ++i) hidden[i] = true;
    };
    const auto layout = layoutOf(bytes);
    // Whether the data holds the field's lead; a broken frame's as far as it goes.
    const auto leads = [&](const SecretField& secret, std::span<const std::uint8_t> data, bool whole) {
        // A field applies only to the frame type and command it names.
        if (!layout || secret.type != layout->kind.type || secret.command != layout->command) return false;
        data = data.subspan(std::min(secret.leadAt, data.size()));
        const std::size_t compared = std::min(secret.lead.size(), data.size());
        // A leadAt past the data leaves nothing to compare. A whole frame must hold the entire
        // lead, but a broken frame that holds only the start of it still counts as a match.
        if (whole && compared < secret.lead.size()) return false;
        return std::equal(secret.lead.begin(), secret.lead.begin() + static_cast<std::ptrdiff_t>(compared),
                          data.begin());
    };

    if (entry.frame && layout) {
        const auto& data = entry.frame->data;
        // The checksum's index among the wire bytes; dataStart already counts the preambles.
        const std::size_t checksum = layout->dataStart + data.size();
        bool secret = false;
        for (const auto& field : secrets_) {
            // A field starting past the data hides nothing; hideFrom also clamps the end to the
            // bytes present.
            if (!leads(field, data, true) || field.offset >= data.size()) continue;
            // Example: dataStart 8, offset 2 and length 4 hide wire bytes 10 to 13.
            hideFrom(layout->dataStart + field.offset, layout->dataStart + field.offset + field.length);
            secret = true;
        }
        if (entry.frame->type == FrameType::Reply && secretRequest_ && !secret && data.size() > 2) {
            // An echo that does not read as the request's: everything after the status bytes.
            hideFrom(layout->dataStart + 2, checksum);
            secret = true;
        }
        // The checksum is hidden too, since with the shown bytes it would let a single hidden byte
        // be worked out.
        if (secret) hideFrom(checksum, checksum + 1);
        // Only a request sets or clears this, so every reply or burst until the next request sees
        // its value.
        if (entry.frame->type == FrameType::Request) secretRequest_ = secret;
    } else if (!bytes.empty()) {
        // A broken frame: its data cannot be told from its checksum or from bytes after it.
        bool mayHoldSecret = secretRequest_;
        if (layout) {
            const auto data = bytes.subspan(std::min(layout->dataStart, bytes.size()));
            for (const auto& field : secrets_) mayHoldSecret = mayHoldSecret || leads(field, data, false);
        }
        // Without a layout (an unknown delimiter or a header cut short), hiding starts right after
        // the first byte past the preambles.
        if (mayHoldSecret) hideFrom(layout ? layout->dataStart : afterHeader(bytes), bytes.size());
    }

    std::string line = entry.sent ? "> " : "< ";
    line += entry.frame ? headerText(*entry.frame) : std::string(toText(entry.fault));
    // A timeout that got no bytes has no hex part.
    if (bytes.empty()) return line;
    line += " |";
    for (std::size_t i = 0; i < bytes.size(); ++i) line += hidden[i] ? " **" : " " + hex(bytes[i], 2);
    return line;
}

} // namespace hart
