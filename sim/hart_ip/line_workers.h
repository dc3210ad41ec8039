#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "hart/frame.h"
#include "sim/hart_ip/io_system.h"

namespace sim {

// One thread for each line of an I/O system, carrying the requests queued
// for it in turn. Paced, a request holds its line for the real time its line
// time comes to, so a line serves as fast as the real one would, while the
// lines serve side by side; unpaced, the reply goes as soon as it is in.
// Between the requests, a line with a transmitter in burst mode is listened
// to in real time, paced or not, and each burst frame heard on it (then or
// during a request) is published.
class LineWorkers {
public:
    using Done = std::function<void(const LineReply&)>;
    using Publish = std::function<void(const hart::Frame&)>;

    // publish runs on the line's thread; none leaves burst frames unheard.
    LineWorkers(IoSystem& io, bool paced, Publish publish = {});
    // Stops at once: a request held for its pace is not answered.
    ~LineWorkers();
    LineWorkers(const LineWorkers&) = delete;
    LineWorkers& operator=(const LineWorkers&) = delete;

    // Queues the request for its line; done runs on the line's thread.
    void carry(std::size_t line, hart::Frame request, Done done);

private:
    struct Job {
        hart::Frame request;
        Done done;
    };
    struct Queue {
        std::deque<Job> jobs;
        std::condition_variable wake;
        std::thread thread;
    };

    void work(std::size_t line);

    void publishHeard(std::size_t line, LinkTime span);

    IoSystem& io_;
    bool paced_;
    Publish publish_;
    std::mutex mutex_;
    bool stopping_ = false;
    std::vector<Queue> queues_;
};

} // namespace sim
