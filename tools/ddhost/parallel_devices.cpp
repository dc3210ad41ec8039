#include "tools/ddhost/parallel_devices.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace ddhost {

namespace {

// The devices not yet taken, by line, and how many of each line are at work.
class DeviceQueue {
public:
    explicit DeviceQueue(const std::vector<wb::FoundDevice>& found) : found_(found) {
        for (std::size_t i = 0; i < found.size(); ++i) pending_[found[i].line].push_back(i);
    }

    std::optional<std::size_t> take() {
        std::lock_guard lock(mutex_);
        std::deque<std::size_t>* best = nullptr;
        std::size_t fewest = 0;
        for (auto& [line, waiting] : pending_) {
            if (waiting.empty()) continue;
            if (!best || working_[line] < fewest) {
                best = &waiting;
                fewest = working_[line];
            }
        }
        if (!best) return std::nullopt;
        const auto index = best->front();
        best->pop_front();
        ++working_[found_[index].line];
        return index;
    }

    void done(std::size_t index) {
        {
            std::lock_guard lock(mutex_);
            --working_[found_[index].line];
            ++finished_;
        }
        changed_.notify_all();
    }

    // Waits until all are done or the period has passed; true when all are done.
    bool waitAll(std::chrono::milliseconds period) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, period, [&] { return finished_ == found_.size(); });
    }

private:
    const std::vector<wb::FoundDevice>& found_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::size_t, std::deque<std::size_t>> pending_;
    std::map<std::size_t, std::size_t> working_;
    std::size_t finished_ = 0;
};

} // namespace

std::size_t jobsFor(int asked, const wb::DeviceGroup& group, std::size_t devices) {
    // Two a line: while one device's transaction holds the line, the other's
    // request is already waiting for it, so the round trip through the host
    // leaves the line no pause.
    constexpr std::size_t kDevicesALine = 2;
    const std::size_t jobs = asked > 0 ? static_cast<std::size_t>(asked) : kDevicesALine * group.lines();
    return std::max<std::size_t>(1, std::min(jobs, devices));
}

void forEachDevice(const std::vector<wb::FoundDevice>& found, std::size_t jobs,
                   const std::function<void(std::size_t index)>& work, const std::function<void()>& watch,
                   std::chrono::milliseconds period) {
    DeviceQueue queue(found);
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < std::min(jobs, found.size()); ++i)
        threads.emplace_back([&] {
            while (auto index = queue.take()) {
                work(*index);
                queue.done(*index);
            }
        });
    while (!queue.waitAll(period)) watch();
    threads.clear();
    watch();
}

} // namespace ddhost
