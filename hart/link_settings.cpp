#include "hart/link_settings.h"

namespace hart {

namespace {

// Devices ask for at most 20 preambles; the longest frame has a long address.
constexpr double kMostCharacters = 20 + 1 + 5 + 2 + kMaxData + 1;

} // namespace

LinkTime LinkSettings::characters(double count) const {
    const double seconds = count * bitsPerCharacter / bitRate;
    return std::chrono::duration_cast<LinkTime>(std::chrono::duration<double>(seconds));
}

LinkTime LinkSettings::longestReply() const { return characters(2 * kMostCharacters); }

} // namespace hart
