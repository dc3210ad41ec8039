#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <vector>

#include "tools/ddhost/interrupt.h"
#include "workbench/device_work/device_group.h"

namespace ddhost {

// Ctrl-C for work on several devices at once, caught from its making on:
// the watching thread checks for it, and once pressed every worker is asked
// to stop.
class SharedStop {
public:
    bool check() {
        if (!stop_ && (takeInterrupt() || interruptWasTaken())) stop_ = true;
        return stop_;
    }
    bool asked() const { return stop_; }

private:
    InterruptCatcher interrupts_;
    std::atomic<bool> stop_{false};
};

// How many devices are worked at one time: as asked, or two for each line
// of the group; never more than there are devices.
std::size_t jobsFor(int asked, const wb::DeviceGroup& group, std::size_t devices);

// Works every device found, each by work(index) on a thread of its own, at
// most jobs at a time. The next device goes to a thread from the line with
// the fewest of its devices at work, so that lines are kept busy in
// parallel and a line's devices do not wait for each other. While they
// work, watch() runs on the calling thread every period; it runs once more
// when all are done. work must not throw.
void forEachDevice(const std::vector<wb::FoundDevice>& found, std::size_t jobs,
                   const std::function<void(std::size_t index)>& work, const std::function<void()>& watch,
                   std::chrono::milliseconds period = std::chrono::milliseconds(100));

} // namespace ddhost
