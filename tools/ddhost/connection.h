#pragma once

#include <functional>
#include <memory>
#include <ostream>

#include "tools/ddhost/commands.h"
#include "tools/ddhost/progress.h"
#include "workbench/device.h"
#include "workbench/device_work/session.h"

namespace ddhost {

// What a device command works with: the device the options name, a declared
// store, a method service that sends through the same device, and a session
// over them. A Ctrl-C stops the session's work at its next exchange.
class Connection {
public:
    Connection(const Options& options, const DeviceOptions& device, std::ostream& out);

    wb::Workbench& bench() { return bench_; }
    wb::DeviceSession& session() { return *session_; }

    // Command 0 at the polling address of the options; throws
    // wb::SessionStopped when nothing answers or what answers is not this
    // description's device.
    void connect();

    // Progress of the session's reads goes there, while it is set.
    void showProgress(ProgressReport* report) { progress_ = report; }

    // Whether Ctrl-C was pressed since the connection was made.
    bool stopRequested();

    // Does the command's work, then writes the --transcript of the methods it ran.
    int complete(const std::function<int()>& work) { return runner_->complete(work); }

private:
    const Options& options_;
    wb::Workbench bench_;
    std::shared_ptr<wb::Device> device_;
    std::unique_ptr<MethodRunner> runner_;
    ProgressReport* progress_ = nullptr;
    bool stopped_ = false;
    std::unique_ptr<wb::DeviceSession> session_;
};

} // namespace ddhost
