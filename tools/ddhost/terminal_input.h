#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <streambuf>

namespace ddhost {

// What a person types at the terminal, as a stream for the dialogs, with a
// wait for delays. A read ends early, as at the end of input, when a Ctrl-C
// is caught (see InterruptCatcher), so that the dialog waiting for it is
// cancelled.
class TerminalInput : private std::streambuf {
public:
    explicit TerminalInput(int descriptor);

    std::istream& stream() { return stream_; }

    // Lets seconds pass while watching the input: false when the input ends
    // or a Ctrl-C comes first. Lines typed meanwhile, or typed ahead, are
    // dropped.
    bool wait(std::int32_t seconds);

private:
    enum class Ready { Input, Interrupt, Timeout };
    Ready waitFor(int milliseconds) const;
    int_type underflow() override;

    int descriptor_;
    char buffer_[1024];
    std::istream stream_;
};

// How many columns and rows the terminal on standard output shows; 0 where
// it is none or does not say.
struct TerminalSize {
    std::size_t columns = 0, rows = 0;
};
TerminalSize outputSize();

} // namespace ddhost
