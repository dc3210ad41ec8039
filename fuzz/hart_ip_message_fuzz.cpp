// The HART-IP message reader under arbitrary network input. The first byte
// sets the size of the pieces a stream arrives in, the rest is what arrives.
// A message read whole encodes back to its bytes, and so does every body its
// message id names and that reads; a stream gives the messages read one by
// one, whatever its pieces, or breaks for good with one line of error.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_input.h"
#include "hart/ip/message.h"

namespace {

namespace ip = hart::ip;

void checkBody(const ip::Message& message) {
    const std::span<const std::uint8_t> body(message.body);
    switch (message.header.id) {
    case ip::MessageId::SessionInitiate:
        if (auto initiate = ip::decodeSessionInitiate(body)) {
            const auto again = ip::encodeSessionInitiate(initiate.value());
            fuzz::check(std::equal(again.begin(), again.end(), body.begin()), "a session initiate re-encodes otherwise");
        } else {
            fuzz::checkMessage(initiate.error().message);
        }
        break;
    case ip::MessageId::TokenPassingPdu:
        if (auto frame = ip::decodeFramePdu(body)) {
            const auto again = ip::encodeFramePdu(frame.value());
            fuzz::check(again.ok() && again.value() == message.body, "a frame re-encodes otherwise");
        } else {
            fuzz::checkMessage(frame.error().message);
        }
        break;
    case ip::MessageId::DirectPdu:
        if (auto pdu = ip::decodeDirectPdu(body)) {
            const auto again = ip::encodeDirectPdu(pdu.value());
            fuzz::check(again.ok() && again.value() == message.body, "a direct PDU re-encodes otherwise");
        } else {
            fuzz::checkMessage(pdu.error().message);
        }
        break;
    default: break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    const std::size_t piece = input.byte() + 1u;
    const auto received = input.rest();

    // As one datagram.
    if (auto message = ip::decodeMessage(received)) {
        const auto again = ip::encodeMessage(message.value());
        fuzz::check(again.ok() && std::equal(again.value().begin(), again.value().end(), received.begin(),
                                             received.end()),
                    "a message re-encodes otherwise");
        checkBody(message.value());
    } else {
        fuzz::checkMessage(message.error().message);
    }

    // As a stream, in pieces, against the messages read one after the other.
    ip::StreamReader stream;
    std::vector<ip::Message> streamed;
    for (std::size_t at = 0; at < received.size(); at += piece)
        for (auto& m : stream.push(received.subspan(at, std::min(piece, received.size() - at))))
            streamed.push_back(std::move(m));
    const bool broken = stream.broken().has_value();
    if (broken) fuzz::checkMessage(stream.broken()->message);
    std::size_t at = 0, index = 0;
    while (const auto header = ip::peekHeader(received.subspan(at))) {
        if (header->byteCount < ip::kHeaderSize || header->version != ip::kVersion) {
            fuzz::check(broken && index == streamed.size(), "a stream goes on past a header that cannot start a message");
            return 0;
        }
        if (received.size() - at < header->byteCount) break;
        const auto one = ip::decodeMessage(received.subspan(at, header->byteCount));
        fuzz::check(one.ok(), "a whole message in a stream does not read alone");
        fuzz::check(index < streamed.size() && streamed[index].body == one.value().body &&
                        streamed[index].header.sequence == one.value().header.sequence,
                    "a stream gives another message");
        ++index;
        at += header->byteCount;
    }
    fuzz::check(!broken && index == streamed.size(), "a stream gives more messages than it holds, or broke");
    return 0;
}
