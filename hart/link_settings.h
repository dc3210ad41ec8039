#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "hart/frame.h"

namespace hart {

// Time on a link, as its port counts it: a simulated clock or the steady clock.
using LinkTime = std::chrono::steady_clock::duration;

// The link's settings, with the HART defaults. Times are counted in
// characters of the line: at 1200 bit/s a character of 11 bits (start, 8
// data, odd parity, stop) takes 9.167 ms.
struct LinkSettings {
    std::uint32_t bitRate = 1200;
    std::uint32_t bitsPerCharacter = 11;
    std::size_t preambles = kDefaultPreambles; // sent before each request; more where the device asks for more
    bool primaryMaster = true;

    // A device starts its reply within 28 characters (256.7 ms), which RT1 covers.
    double rt1Primary = 33;      // a primary master waits this long for a reply to start: 302.5 ms
    double rt1Secondary = 41;    // a secondary master: 375.8 ms
    double rt2 = 8;              // the link stays quiet this long after a transaction: 73.3 ms
    // A reply whose next character is later than this is taken as cut short.
    // A device keeps its characters under one character apart; the rest is
    // slack for modems and USB adapters that deliver in bursts.
    double characterTimeout = 5;
    int retries = 3;             // further tries after a try that got no usable reply
    bool retryBusy = true;       // a busy device (response code 32) is asked again within the retries

    LinkTime characters(double count) const;
    LinkTime rt1() const { return characters(primaryMaster ? rt1Primary : rt1Secondary); }
    // The longest a reply can take once it has started: the most preambles
    // and the longest frame, each character a character apart. A line that
    // keeps talking past it is noise.
    LinkTime longestReply() const;
};

} // namespace hart
