#include "sim/hart_ip/line_workers.h"

#include <chrono>

namespace sim {

LineWorkers::LineWorkers(IoSystem& io, bool paced) : io_(io), paced_(paced), queues_(io.lines()) {
    for (std::size_t line = 0; line < queues_.size(); ++line)
        queues_[line].thread = std::thread([this, line] { work(line); });
}

LineWorkers::~LineWorkers() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    for (auto& queue : queues_) queue.wake.notify_one();
    for (auto& queue : queues_) queue.thread.join();
}

void LineWorkers::carry(std::size_t line, hart::Frame request, Done done) {
    {
        std::lock_guard lock(mutex_);
        queues_.at(line).jobs.push_back({std::move(request), std::move(done)});
    }
    queues_[line].wake.notify_one();
}

void LineWorkers::work(std::size_t line) {
    auto& jobs = queues_[line].jobs;
    auto& wake = queues_[line].wake;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake.wait(lock, [&] { return stopping_ || !jobs.empty(); });
        if (stopping_) return;
        Job job = std::move(jobs.front());
        jobs.pop_front();
        lock.unlock();
        const auto start = std::chrono::steady_clock::now();
        const LineReply reply = io_.transact(line, job.request);
        lock.lock();
        // The line is the request's until its time on the line has passed.
        if (paced_ && wake.wait_until(lock, start + reply.lineTime, [&] { return stopping_; })) return;
        lock.unlock();
        job.done(reply);
        lock.lock();
    }
}

} // namespace sim
