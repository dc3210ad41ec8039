#pragma once

#include <chrono>
#include <cstddef>
#include <ostream>
#include <string>

#include "workbench/device_work/session.h"

namespace ddhost {

// How far a long device command has come (items read, variables written,
// addresses polled): a bar redrawn in place on a terminal, otherwise a plain
// line at every fifth of the way. A command hands it its counts and the
// session's figures after each step:
//
//     ProgressReport progress(out, options.outputIsTerminal, "write", "variables");
//     progress.update({done, total, session.figures()}, "writing Salinity");
//     ...
//     progress.finish();
class ProgressReport {
public:
    ProgressReport(std::ostream& out, bool terminal, std::string what, std::string unit = "items");

    // now: what the command is at, shown after the counts where given.
    void update(const wb::SessionProgress& progress, const std::string& now = "");
    // Ends the bar's line; the last figures stay.
    void finish();

    const wb::SessionProgress& last() const { return last_; }

private:
    std::string figures() const;

    std::ostream& out_;
    bool terminal_;
    std::string what_;
    std::string unit_;
    std::string now_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    wb::SessionProgress last_;
    std::size_t fifthsShown_ = 0;
    bool drawn_ = false;
};

// A line of a display redrawn in place on the terminal, cut to the
// terminal's width: a line that wrapped would take two rows, and the
// redrawing, which counts lines, would leave its copies behind.
std::string fitted(const std::string& line);

// A link time in seconds, as "4.2 s".
std::string seconds(std::chrono::microseconds time);

// "56 transactions", or "58 transactions (2 retries)" where some were tries again.
std::string transactionsText(const wb::LinkFigures& figures);

} // namespace ddhost
