/*
 * Runs one worker thread per line of an IoSystem. Each thread takes jobs from its own queue, under
 * one mutex shared by all queues. That mutex guards only the queues and the stop flag, and line
 * work runs with it released. Destruction sets the flag, wakes every thread and joins them.
 */
#include "sim/hart_ip/line_workers.h"

#include <chrono>

namespace sim {

namespace {

// A bursting line is listened to this long at a time, so that a request
// waits no longer for it.
constexpr LinkTime kListenSpan = std::chrono::milliseconds(200);

} // namespace

LineWorkers::LineWorkers(IoSystem& io, bool paced, Publish publish)
    : io_(io), paced_(paced), publish_(std::move(publish)), queues_(io.lines()) {
    for (std::size_t line = 0; line < queues_.size(); ++line)
        queues_[line].thread = std::thread([this, line] { work(line); });
}

LineWorkers::~LineWorkers() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // Each thread checks stopping_ in its wait predicate, so one wake is enough.
    for (auto& queue : queues_) queue.wake.notify_one();
    for (auto& queue : queues_) queue.thread.join();
}

void LineWorkers::carry(std::size_t line, hart::Frame request, Done done) {
    {
        std::lock_guard lock(mutex_);
        // at() throws for an unknown line before anything is queued.
        queues_.at(line).jobs.push_back({std::move(request), std::move(done)});
    }
    queues_[line].wake.notify_one();
}

void LineWorkers::work(std::size_t line) {
    auto& jobs = queues_[line].jobs;
    auto& wake = queues_[line].wake;
    const auto due = [&] { return stopping_ || !jobs.empty(); };
    std::unique_lock lock(mutex_);
    for (;;) {
        // With no job waiting, a bursting line is listened to for kListenSpan of link time. The
        // thread then waits for that span in real time, unless a job or a stop comes first.
        if (!due() && publish_) {
            lock.unlock();
            const bool bursting = io_.bursting(line);
            if (bursting) {
                const auto start = std::chrono::steady_clock::now();
                const auto heard = io_.listen(line, kListenSpan);
                for (const auto& burst : heard.bursts) publish_(burst);
                lock.lock();
                wake.wait_until(lock, start + heard.lineTime, due);
                continue;
            }
            lock.lock();
        }
        wake.wait(lock, due);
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
        // A span of 0 publishes only the burst frames the master kept during the request.
        if (publish_) publishHeard(line, LinkTime{0});
        lock.lock();
    }
}

void LineWorkers::publishHeard(std::size_t line, LinkTime span) {
    for (const auto& burst : io_.listen(line, span).bursts) publish_(burst);
}

} // namespace sim
