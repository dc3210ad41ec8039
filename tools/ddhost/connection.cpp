#include "tools/ddhost/connection.h"

#include <iostream>

#include "tools/ddhost/interrupt.h"
#include "workbench/device_work/identity.h"

namespace ddhost {

Connection::Connection(const Options& options, const DeviceOptions& device, std::ostream& out) : options_(options) {
    bench_.declareAll();
    device_ = openDevice(device, options.diagnostics ? *options.diagnostics : std::cerr);
    runner_ = std::make_unique<MethodRunner>(bench_, options, out, device_);
    wb::SessionHooks hooks;
    hooks.runMethod = [this](const std::string& method) { return runner_->run(method); };
    hooks.progress = [this](const wb::SessionProgress& progress) {
        if (progress_) progress_->update(progress);
    };
    hooks.stopRequested = [this] { return stopRequested(); };
    session_ = std::make_unique<wb::DeviceSession>(bench_, *device_, std::move(hooks));
}

bool Connection::stopRequested() {
    stopped_ = stopped_ || takeInterrupt();
    return stopped_;
}

void Connection::connect() {
    if (options_.pollingAddress < 0 || options_.pollingAddress > 63)
        throw wb::UsageError("--poll takes a polling address from 0 to 63");
    try {
        session_->connect(static_cast<std::uint8_t>(options_.pollingAddress));
    } catch (const wb::NoDeviceAnswers& e) {
        throw wb::NoDeviceAnswers(std::string(e.what()) +
                                  ": give its address with --poll N, or find it with 'ddhost connect --scan'");
    }
    if (auto foreign = wb::foreignDevice(bench_, options_.language))
        throw wb::SessionStopped("at polling address " + std::to_string(options_.pollingAddress) + ", " + *foreign);
}

} // namespace ddhost
