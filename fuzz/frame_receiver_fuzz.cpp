// The frame receiver under arbitrary line input. The first byte sets how
// often the line pauses (0: never), the rest is the line. Every frame found
// must encode back to exactly the bytes it came from, and those bytes must
// decode to the same frame again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "hart/frame.h"
#include "hart/frame_receiver.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

void checkEvents(const std::vector<hart::FrameReceiver::Event>& events) {
    for (const auto& event : events) {
        check(!event.bytes.empty());
        if (event.fault != hart::LinkFault::None) continue;
        auto encoded = hart::encodeFrame(event.frame, event.preambles);
        check(encoded.ok());
        check(encoded.value() == event.bytes);

        hart::FrameReceiver again;
        std::vector<hart::Frame> frames;
        for (auto b : encoded.value())
            for (const auto& e : again.push(b)) {
                check(e.fault == hart::LinkFault::None);
                frames.push_back(e.frame);
            }
        check(frames.size() == 1 && frames[0] == event.frame);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t pauseEvery = data[0];
    const std::span<const std::uint8_t> line(data + 1, size - 1);
    hart::FrameReceiver receiver;
    for (std::size_t i = 0; i < line.size(); ++i) {
        checkEvents(receiver.push(line[i]));
        if (pauseEvery != 0 && (i + 1) % pauseEvery == 0) checkEvents(receiver.gap());
    }
    checkEvents(receiver.gap());
    check(receiver.idle());
    return 0;
}
