#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tools/ddhost/commands.h"
#include "tools/ddhost/history.h"
#include "tools/ddhost/progress.h"
#include "workbench/device.h"
#include "workbench/device_work/device_changes.h"
#include "workbench/device_work/configuration.h"
#include "workbench/device_work/session.h"
#include "workbench/value_text.h"

namespace ddhost {

// "Label (name)", as the device commands name a variable.
std::string labelled(wb::Workbench& bench, const std::string& variable, const std::string& language);

// A value of the variable with the unit the store holds, or the unit of then
// where unitsThen has its unit variable.
std::string shownValue(wb::Workbench& bench, const std::string& variable, const host::Variant& value,
                       const std::string& language, const wb::UnitValues& unitsThen = {});

// The texts of the device status bits set, joined by "; ", or "ok".
std::string deviceStatusText(wb::Workbench& bench, const wb::Catalog& catalog, std::int32_t status,
                             const std::string& language);

// What became of the device, in a few lines: the changes it confirmed, those
// sent without a reply, and whether it is left unlocked. Access codes show
// only as locked or unlocked.
std::vector<std::string> wayOutLines(wb::Workbench& bench, const wb::ChangeRecordingDevice& device,
                                     const std::string& language);

// A device-changing command that failed: the failure, reported as any other,
// then what became of the device.
class DeviceLeft : public std::exception {
public:
    DeviceLeft(std::exception_ptr cause, std::vector<std::string> lines)
        : cause_(std::move(cause)), lines_(std::move(lines)) {}
    std::exception_ptr cause() const { return cause_; }
    const std::vector<std::string>& lines() const { return lines_; }
    const char* what() const noexcept override { return "a device command failed"; }

private:
    std::exception_ptr cause_;
    std::vector<std::string> lines_;
};

// Does the work of a command that changes the device (named by what, as
// "write"), then writes the --transcript. Every Ctrl-C is caught from here
// on. When the work fails, is stopped with Ctrl-C (exit 130), or ends with a
// failure status after something was sent to change the device, what became
// of it follows on standard error.
int completeDeviceChanges(MethodRunner& runner, wb::Workbench& bench, const wb::ChangeRecordingDevice& device,
                          const Options& options, const std::string& what, const std::function<int()>& work);

// Every device a scan of the group finds; throws wb::SessionStopped naming
// both where a device id or a tag is found twice.
std::vector<wb::FoundDevice> foundDevices(wb::DeviceGroup& group, const wb::ScanHooks& hooks);

// What a device command works with: the device the options name, a declared
// store, a method service that sends through the same device, and a session
// over them. A Ctrl-C stops the session's work at its next exchange.
// The session's work is kept in the history the options name where the use
// asks for it: a Changing use refuses to start without one.
class Connection {
public:
    // With --device-id, the device of that id among those a scan of the
    // device option finds (an id or tag found twice is an error).
    Connection(const Options& options, const DeviceOptions& device, std::ostream& out,
               HistoryUse use = HistoryUse::None);
    // A device a group of the options' device opened, at the polling address
    // it was found at; its work goes into the history the group's work
    // shares, where there is one.
    Connection(const Options& options, std::unique_ptr<wb::Device> device, std::uint8_t pollingAddress,
               std::ostream& out, std::shared_ptr<WorkHistory> history = nullptr);

    wb::Workbench& bench() { return bench_; }
    wb::DeviceSession& session() { return *session_; }

    // Command 0 at the device's polling address (the options', or where
    // the device was found); throws
    // wb::SessionStopped when nothing answers or what answers is not this
    // description's device.
    void connect();

    // Progress of the session's reads goes there, while it is set.
    void showProgress(ProgressReport* report) { progress_ = report; }
    // And to this function, where one is set.
    void watchProgress(std::function<void(const wb::SessionProgress&)> watch) { watch_ = std::move(watch); }

    // Whether Ctrl-C was pressed since the connection was made.
    bool stopRequested();

    // Does the command's work, then writes the --transcript of the methods it ran.
    int complete(const std::function<int()>& work) { return runner_->complete(work); }

    // complete for a command that changes the device (see completeDeviceChanges).
    int completeChanges(const std::string& what, const std::function<int()>& work) {
        return completeDeviceChanges(*runner_, bench_, *device_, options_, what, work);
    }

private:
    void start(std::unique_ptr<wb::Device> device, std::ostream& out);

    const Options& options_;
    std::shared_ptr<WorkHistory> history_;
    int pollingAddress_ = 0;
    std::unique_ptr<wb::DeviceGroup> group_; // where the device was chosen among several
    wb::Workbench bench_;
    std::shared_ptr<wb::ChangeRecordingDevice> device_;
    std::unique_ptr<MethodRunner> runner_;
    ProgressReport* progress_ = nullptr;
    std::function<void(const wb::SessionProgress&)> watch_;
    bool stopped_ = false;
    std::unique_ptr<wb::DeviceSession> session_;
};

// Reads the whole device of a connected connection and writes its
// configuration into the file at path, whole; link names how it was
// reached. Throws wb::SessionStopped naming how far it got and that the file
// was not written, OutputError where it cannot be written.
wb::Configuration uploadInto(Connection& connection, const std::string& path, const std::string& link);

} // namespace ddhost
