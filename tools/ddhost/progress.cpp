/*
 * Shows the progress of long device commands. On a terminal, update stores the latest counts and
 * redraws one line in place by returning to the line start and clearing it; elsewhere it prints a
 * plain line once for each new fifth. figures builds the text from the counts, the session's link
 * figures and the time elapsed since construction, and adds an estimate of the total link time.
 * finish ends a drawn bar's line.
 */
#include "tools/ddhost/progress.h"

#include <fmt/format.h>

#include "tools/ddhost/terminal_input.h"
#include "workbench/input_text.h"

namespace ddhost {

namespace {

constexpr std::size_t kBarWidth = 24;

} // namespace

std::string fitted(const std::string& line) {
    constexpr std::size_t kDots = 3; // wb::shown() appends "..."
    const auto columns = outputSize().columns;
    // The last column stays free: some terminals wrap on writing into it.
    return columns > kDots + 1 ? wb::shown(line, columns - 1 - kDots) : line;
}

std::string seconds(std::chrono::microseconds time) {
    // For example, 4234567 µs gives "4.2 s".
    return fmt::format("{:.1f} s", static_cast<double>(time.count()) / 1e6);
}

std::string transactionsText(const wb::LinkFigures& figures) {
    std::string text = fmt::format("{} transactions", figures.transactions);
    if (figures.retries == 1) text += " (1 retry)";
    if (figures.retries > 1) text += fmt::format(" ({} retries)", figures.retries);
    return text;
}

ProgressReport::ProgressReport(std::ostream& out, bool terminal, std::string what, std::string unit)
    : out_(out), terminal_(terminal), what_(std::move(what)), unit_(std::move(unit)) {}

std::string ProgressReport::figures() const {
    const auto& f = last_.figures;
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_);
    std::string text = fmt::format("{}/{} {}, {}{}, {} bytes, {} elapsed, link {}", last_.done,
                                   last_.total, unit_, now_.empty() ? "" : now_ + ", ", transactionsText(f),
                                   f.bytesSent + f.bytesReceived, seconds(elapsed), seconds(f.linkTime));
    if (last_.done > 0 && last_.done < last_.total)
        text += " of about " + seconds(f.linkTime * static_cast<long>(last_.total) / static_cast<long>(last_.done));
    return text;
}

void ProgressReport::update(const wb::SessionProgress& progress, const std::string& now) {
    last_ = progress;
    now_ = now;
    if (terminal_) {
        // For example, 7 of 20 fills 24*7/20 = 8 cells; a total of 0 draws an empty bar instead of
        // dividing by zero.
        const auto filled = progress.total ? kBarWidth * progress.done / progress.total : 0;
        out_ << "\r\033[K"
             << fitted(what_ + " [" + std::string(filled, '#') + std::string(kBarWidth - filled, '.') + "] " + figures())
             << std::flush;
        drawn_ = true;
        return;
    }
    const auto fifths = progress.total ? 5 * progress.done / progress.total : 0;
    // For example, with 100 items a line prints at 20, 40, 60 and 80 done, but not at 100, since
    // done has reached total. A jump from 10 to 45 prints only one line.
    if (fifths > fifthsShown_ && progress.done < progress.total) {
        fifthsShown_ = fifths;
        out_ << what_ << ": " << figures() << "\n";
    }
}

void ProgressReport::finish() {
    // Only a bar that was drawn needs a newline; plain mode ends each line itself.
    if (terminal_ && drawn_) out_ << "\n";
    drawn_ = false;
}

} // namespace ddhost
