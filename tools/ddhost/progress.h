#pragma once

#include <chrono>
#include <cstddef>
#include <ostream>
#include <string>

#include "workbench/device_work/session.h"

namespace ddhost {

// How far a read of the device has come: a bar redrawn in place on a
// terminal, otherwise a plain line at every fifth of the way.
class ProgressReport {
public:
    ProgressReport(std::ostream& out, bool terminal, std::string what);

    void update(const wb::SessionProgress& progress);
    // Ends the bar's line; the last figures stay.
    void finish();

    const wb::SessionProgress& last() const { return last_; }

private:
    std::string figures() const;

    std::ostream& out_;
    bool terminal_;
    std::string what_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    wb::SessionProgress last_;
    std::size_t fifthsShown_ = 0;
    bool drawn_ = false;
};

// A link time in seconds, as "4.2 s".
std::string seconds(std::chrono::microseconds time);

} // namespace ddhost
