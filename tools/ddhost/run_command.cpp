/*
 * Runs one named method of the workbench, against a device where one opens, and exits 0 when the
 * method ends or kAborted when it does not. runCommand prepares the Workbench and checks that the
 * method exists. It opens a history only when a device is named, and wraps the opened device in a
 * ChangeRecordingDevice. MethodRunner builds the builtins service: interactive where there is a
 * terminal and no script, scripted otherwise. It checks the transcript path and installs the
 * service on the bench before anything runs. The work either runs the method plainly or through
 * recordedRun. completeDeviceChanges or MethodRunner::complete then settles the device and the
 * transcript.
 */
#include <filesystem>
#include <iostream>
#include <memory>

#include "common/item_kind.h"
#include "host/error.h"
#include "tools/ddhost/commands.h"
#include "tools/ddhost/connection.h"
#include "tools/ddhost/history.h"
#include "tools/ddhost/output_file.h"
#include "workbench/builtins/interactive_builtins.h"
#include "workbench/input_text.h"
#include "workbench/menu_objects.h"

namespace ddhost {

namespace {

// Found before anything runs: a transcript that would overwrite the script
// is bad input; one that cannot be written fails as it would at the end.
void checkTranscriptPath(const Options& options) {
    namespace fs = std::filesystem;
    if (options.transcript.empty()) return;
    std::error_code ec;
    // The error_code overload of equivalent returns false when either path does not exist yet, so
    // only an existing file that is the script itself is refused; ec is otherwise not looked at.
    if (!options.script.empty() && fs::equivalent(options.transcript, options.script, ec))
        throw wb::UsageError("--transcript " + wb::inQuotes(options.transcript) + " is the script; name another file");
    checkWritable(options.transcript, "transcript");
}

// Trace messages are printed whether or not the method ended; only the return value differs.
int reportRun(bool ended, wb::Workbench& bench, std::ostream& out) {
    for (const auto& message : bench.trace()) out << "trace: " << message << "\n";
    return ended ? 0 : kAborted;
}

// The run as attempted, once the device has identified itself, and how it
// came out, committed before the run reports it.
int recordedRun(WorkHistory& history, wb::ChangeRecordingDevice& device, MethodRunner& runner, wb::Workbench& bench,
                const Options& options, std::ostream& out) {
    // One DeviceSeen serves both the attempt and its outcome, so the two history entries describe
    // the device alike.
    const DeviceSeen seen{&bench, device.send(bench, 0, 0).answered, false};
    // The attempt's handle ties the later outcome entry to this attempt.
    const auto attempt = history.record(wb::runAttempt(options.name), seen);
    // Exchanges and the transcript are read when the outcome is recorded, after the run, so they
    // hold everything the run did.
    const auto outcome = [&](const std::string& result) {
        history.record(wb::runOutcome(attempt, result, device.exchanges(), runner.transcript()), seen);
    };
    bool ended = false;
    try {
        ended = runner.run(options.name);
    } catch (const std::exception& e) {
        // A throwing run is recorded as failed with its message and rethrown, so completion still
        // sees the error; reportRun and its trace are skipped.
        outcome(std::string("failed: ") + e.what());
        throw;
    }
    outcome(ended ? "ended" : "aborted");
    return reportRun(ended, bench, out);
}

} // namespace

// With no script, wb::noDevice() stands in as the script.
wb::Script scriptOf(const Options& options) {
    return options.script.empty() ? wb::noDevice() : wb::readScript(options.script);
}

std::shared_ptr<wb::ScriptedBuiltins> methodService(wb::Workbench& bench, const Options& options,
                                                    std::ostream& out, std::shared_ptr<wb::Device> device) {
    std::shared_ptr<wb::ScriptedBuiltins> service;
    // A script always wins over the terminal: the interactive builtins are used only where no
    // script is given and a terminal exists.
    if (auto* terminal = options.script.empty() ? options.terminal : nullptr) {
        service = std::make_shared<wb::InteractiveBuiltins>(bench, terminal->stream(), out, options.language,
                                                            [terminal](std::int32_t s) { return terminal->wait(s); });
    } else {
        service = std::make_shared<wb::ScriptedBuiltins>(bench, scriptOf(options), &out, options.language);
    }
    // A caller's stopRequested callback replaces takeInterrupt as the source of interrupts.
    if (options.stopRequested) service->setInterrupts(options.stopRequested);
    else service->setInterrupts(takeInterrupt);
    // A null device, as runCommand passes where none opened, makes the service try openDevice
    // itself; a null result leaves the service without one.
    if (!device) device = openDevice(options.device, options.diagnostics ? *options.diagnostics : std::cerr);
    if (device) service->attachDevice(std::move(device));
    return service;
}

MethodRunner::MethodRunner(wb::Workbench& bench, const Options& options, std::ostream& out,
                           std::shared_ptr<wb::Device> device)
    : bench_(bench), service_(methodService(bench, options, out, std::move(device))),
      transcriptPath_(options.transcript) {
    // interrupts_ is set up only where no stopRequested callback was given, the same case in which
    // methodService falls back to takeInterrupt.
    if (!options.stopRequested) interrupts_.emplace();
    checkTranscriptPath(options);
    // Only after the transcript check, so a bad path fails before the bench has builtins to run
    // with.
    bench_.setBuiltins(service_);
}

// True when the method body ended; false becomes kAborted in reportRun.
bool MethodRunner::run(const std::string& method) { return wb::runMethodBody(bench_, service_, method); }

int MethodRunner::complete(const std::function<int()>& work) {
    int status = 0;
    try {
        status = work();
    } catch (const host::Error&) {
        // The transcript shows how far the failing run got. Should it not be
        // written either, the run's own failure is the one reported.
        try {
            writeTranscript();
        } catch (const OutputError&) {
        }
        throw;
    }
    // On success a transcript that cannot be written is not swallowed: its error is the command's
    // failure.
    writeTranscript();
    return status;
}

void MethodRunner::writeTranscript() const {
    if (transcriptPath_.empty()) return;
    std::string text;
    // One dumped line of text per transcript entry, in the order the service kept them.
    for (const auto& line : service_->transcript()) text += line.dump() + "\n";
    writeWhole(transcriptPath_, text, "transcript");
}

int runCommand(const Options& options, std::ostream& out) {
    wb::Workbench bench;
    prepare(bench, options);
    // Checked before any history or device is opened, so an unknown name changes nothing.
    if (!bench.find<wb::MethodObject>(options.name, dd::kMethod))
        throw wb::UsageError("unknown method " + wb::inQuotes(options.name));
    // A run against a device may change it: it is kept in the history, and
    // it says what became of the device on a failure.
    const auto history =
        openHistory(options, options.device.device, options.device.device.empty() ? HistoryUse::None : HistoryUse::Changing);
    std::shared_ptr<wb::ChangeRecordingDevice> device;
    if (auto opened = openDevice(options.device, options.diagnostics ? *options.diagnostics : std::cerr))
        device = std::make_shared<wb::ChangeRecordingDevice>(std::move(opened), bench);
    MethodRunner runner(bench, options, out, device);
    const auto work = [&] {
        if (!history) return reportRun(runner.run(options.name), bench, out);
        return recordedRun(*history, *device, runner, bench, options, out);
    };
    // A run with a device goes through completeDeviceChanges with the description "run <name>";
    // without one, only the transcript is settled.
    if (device) return completeDeviceChanges(runner, bench, *device, options, "run " + options.name, work);
    return runner.complete(work);
}

} // namespace ddhost
