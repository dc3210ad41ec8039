/*
 * Implements Connection and the helpers that device-changing commands share. A Connection opens
 * its history. It then opens the one device the options name or, with --device-id, scans a device
 * group, rejects duplicates and picks the matching device. start builds the declared workbench, a
 * ChangeRecordingDevice around the device, a MethodRunner, and a DeviceSession whose hooks route
 * method runs, progress, stop checks and records back through the connection.
 * completeDeviceChanges wraps a command's work, so that a failure or Ctrl-C reports what the
 * recorded changes left on the device.
 */
#include "tools/ddhost/connection.h"

#include <iostream>

#include "common/item_kind.h"
#include "tools/ddhost/interrupt.h"
#include "workbench/device_work/identity.h"
#include "workbench/host_words.h"
#include "workbench/input_text.h"
#include "workbench/value_text.h"

namespace ddhost {

std::string labelled(wb::Workbench& bench, const std::string& variable, const std::string& language) {
    return wb::labelText(*bench.find<wb::VariableObject>(variable, dd::kVariable), language) + " (" + variable + ")";
}

std::string shownValue(wb::Workbench& bench, const std::string& variable, const host::Variant& value,
                       const std::string& language, const wb::UnitValues& unitsThen) {
    const auto object = bench.find<wb::VariableObject>(variable, dd::kVariable);
    bench.ensureEvaluated(*object); // its entries and format, in a store not evaluated yet
    return wb::valueWithUnit(bench, *object, value, language, unitsThen);
}

std::string deviceStatusText(wb::Workbench& bench, const wb::Catalog& catalog, std::int32_t status,
                             const std::string& language) {
    // The catalog names the status variable. Evaluating it makes its bit entries available before
    // bitTexts reads them.
    const auto variable = bench.find<wb::VariableObject>(catalog.deviceStatusVariable(), dd::kVariable);
    bench.ensureEvaluated(*variable);
    std::string text;
    // Set bits are joined with "; ", as in "bit A; bit B". With no bit set, the text stays empty
    // and the StatusOk word is returned instead.
    for (const auto& bit : wb::bitTexts(*variable, status, language)) text += (text.empty() ? "" : "; ") + bit;
    return text.empty() ? wb::word(wb::Word::StatusOk, language) : text;
}

std::vector<std::string> wayOutLines(wb::Workbench& bench, const wb::ChangeRecordingDevice& device,
                                     const std::string& language) {
    std::vector<std::string> confirmed, unanswered;
    // Only confirmed and unanswered changes are listed; any other outcome is skipped. A change
    // that carried no values is shown by its command number and item, and each sent value gets its
    // own labelled line.
    for (const auto& change : device.changes()) {
        auto* list = change.outcome == wb::ChangeOutcome::Confirmed    ? &confirmed
                     : change.outcome == wb::ChangeOutcome::Unanswered ? &unanswered
                                                                       : nullptr;
        if (!list) continue;
        if (change.sent.empty())
            list->push_back("  command " + std::to_string(change.command) + " (" + change.commandItem + ")");
        for (const auto& [name, value] : change.sent)
            list->push_back("  " + labelled(bench, name, language) + ": " + shownValue(bench, name, value, language));
    }
    std::vector<std::string> lines;
    // The confirmed heading always appears, even with nothing confirmed. The unanswered section
    // appears only when there is something in it.
    if (confirmed.empty()) {
        lines.push_back("The device confirmed no change.");
    } else {
        lines.push_back("The device confirmed:");
        lines.insert(lines.end(), confirmed.begin(), confirmed.end());
    }
    if (!unanswered.empty()) {
        lines.push_back("Sent without a reply, so it may have reached the device:");
        lines.insert(lines.end(), unanswered.begin(), unanswered.end());
    }
    // An Untouched lock state adds no line, so commands that never sent an access code say nothing
    // about locking.
    switch (device.lockState()) {
    case wb::LockState::Unlocked: lines.push_back("The device is left unlocked."); break;
    case wb::LockState::MaybeUnlocked:
        lines.push_back("The device may be left unlocked: its access code was sent without a reply.");
        break;
    case wb::LockState::Locked: lines.push_back("The device is locked."); break;
    case wb::LockState::Untouched: break;
    }
    return lines;
}

int completeDeviceChanges(MethodRunner& runner, wb::Workbench& bench, const wb::ChangeRecordingDevice& device,
                          const Options& options, const std::string& what, const std::function<int()>& work) {
    // Every Ctrl-C is caught from here on. The work then ends at a point where its effect on the
    // device can still be reported.
    catchEveryInterrupt();
    const auto wayOut = [&] { return wayOutLines(bench, device, options.language); };
    int status = 0;
    try {
        status = runner.complete(work);
    } catch (...) {
        // Refused or failed before anything was sent to change it: the one line says it all.
        if (device.changes().empty() && !interruptWasTaken()) throw;
        // Keeps the original exception inside DeviceLeft, so the caller reports the failure as
        // usual and then the lines.
        throw DeviceLeft(std::current_exception(), wayOut());
    }
    // The work may have ended normally even though a Ctrl-C was taken. That still counts as a stop
    // and reports what the device was left with.
    if (interruptWasTaken())
        throw DeviceLeft(std::make_exception_ptr(wb::SessionStopped(what + " stopped at the user's request", true)),
                         wayOut());
    // A failure status without an exception prints the way-out lines on the diagnostics stream. It
    // still returns the status unchanged, and only when something was sent.
    if (status != 0 && !device.changes().empty()) {
        auto& err = options.diagnostics ? *options.diagnostics : std::cerr;
        for (const auto& line : wayOut()) err << wb::shown(line, std::string::npos) << "\n";
    }
    return status;
}

namespace {

std::ostream& diagnosticsOf(const Options& options) { return options.diagnostics ? *options.diagnostics : std::cerr; }

} // namespace

std::vector<wb::FoundDevice> foundDevices(wb::DeviceGroup& group, const wb::ScanHooks& hooks) {
    auto found = group.scan(hooks);
    // duplicateDevices gives a message when a device id or tag occurs twice among the found
    // devices. That turns the whole scan into a stop.
    if (auto twice = wb::duplicateDevices(found, group.lines())) throw wb::SessionStopped(*twice);
    return found;
}

Connection::Connection(const Options& options, const DeviceOptions& device, std::ostream& out, HistoryUse use)
    : options_(options), history_(openHistory(options, device.device, use)), pollingAddress_(options.pollingAddress) {
    // Without --device-id, the one device named is opened directly, and connect later polls the
    // options' address.
    if (options.deviceId.empty()) {
        start(openDevice(device, diagnosticsOf(options)), out);
        return;
    }
    wb::DeviceChoice choice;
    choice.deviceId = deviceIdOf(options.deviceId);
    if (options.pollingAddressGiven) choice.pollingAddress = options.pollingAddress;
    group_ = openDeviceGroup(device, addressRange(options.addresses, "--addresses"), diagnosticsOf(options));
    // A null group means no device was named that can be searched, which --device-id needs.
    if (!group_) throw wb::UsageError("--device-id needs a --device");
    wb::ScanHooks hooks;
    // This scan passes only a stop check, so Ctrl-C can end the search but nothing draws its
    // progress.
    hooks.stopRequested = [this] { return stopRequested(); };
    const auto found = foundDevices(*group_, hooks);
    const auto& chosen = wb::chooseDevice(found, choice, group_->lines());
    // The chosen device's own polling address replaces the options' address, so connect polls
    // where the device answered.
    pollingAddress_ = chosen.pollingAddress;
    start(group_->open(chosen), out);
}

Connection::Connection(const Options& options, std::unique_ptr<wb::Device> device, std::uint8_t pollingAddress,
                       std::ostream& out, std::shared_ptr<WorkHistory> history)
    : options_(options), history_(std::move(history)), pollingAddress_(pollingAddress) {
    start(std::move(device), out);
}

namespace {

// What the description says about talking to a device does not depend on
// values, so one catalog serves every connection of the process (upload
// --all opens one per device).
std::shared_ptr<const wb::Catalog> descriptionCatalog(wb::Workbench& bench) {
    // Function-local static: the first bench to get here builds the catalog, and every later
    // connection shares it whatever bench it passes.
    static const auto catalog = std::make_shared<const wb::Catalog>(bench);
    return catalog;
}

} // namespace

// Order matters. The bench is declared before the catalog reads it. The recording device wraps the
// raw device before the runner and the session, both of which send through it. The session is
// built last, from the finished hooks.
void Connection::start(std::unique_ptr<wb::Device> device, std::ostream& out) {
    bench_.declareAll();
    const auto catalog = descriptionCatalog(bench_);
    device_ = std::make_shared<wb::ChangeRecordingDevice>(std::move(device), bench_, catalog);
    runner_ = std::make_unique<MethodRunner>(bench_, options_, out, device_);
    wb::SessionHooks hooks;
    hooks.runMethod = [this](const std::string& method) { return runner_->run(method); };
    hooks.runMethodToItsEnd = [this](const std::string& method) {
        // Interrupts are held for the whole call, so a method started this way runs to its end.
        HeldInterrupts held;
        return runner_->run(method);
    };
    hooks.progress = [this](const wb::SessionProgress& progress) {
        if (progress_) progress_->update(progress);
        if (watch_) watch_(progress);
    };
    hooks.stopRequested = [this] { return stopRequested(); };
    // Without a history, the record hook stays empty.
    if (history_)
        hooks.record = [this](const wb::WorkRecord& record) {
            // session_ is assigned only after this hook exists; the hook reads it only when the
            // session records, after construction. Whether device_id and tag are fresh goes along
            // with each record.
            return history_->record(record, {&bench_, session_->isFresh("device_id"), session_->isFresh("tag")});
        };
    session_ = std::make_unique<wb::DeviceSession>(bench_, *device_, std::move(hooks), catalog);
}

bool Connection::stopRequested() {
    // stopped_ is sticky: once true, every later call returns true. A stop check given in the
    // options replaces the Ctrl-C check entirely.
    if (options_.stopRequested) return stopped_ = stopped_ || options_.stopRequested();
    stopped_ = stopped_ || takeInterrupt() || interruptWasTaken();
    return stopped_;
}

void Connection::connect() {
    // Checked before the cast to std::uint8_t, which would otherwise wrap, so 300 would poll
    // address 44.
    if (pollingAddress_ < 0 || pollingAddress_ > 63)
        throw wb::UsageError("--poll takes a polling address from 0 to 63");
    try {
        session_->connect(static_cast<std::uint8_t>(pollingAddress_));
    } catch (const wb::NoDeviceAnswers& e) {
        // Keeps the session's message and adds how to give or find the address.
        throw wb::NoDeviceAnswers(std::string(e.what()) +
                                  ": give its address with --poll N, or find it with 'ddhost connect --scan'");
    }
    // foreignDevice gives a text when what answered is not this description's device, and the
    // connection refuses to go on.
    if (auto foreign = wb::foreignDevice(bench_, options_.language))
        throw wb::SessionStopped("at polling address " + std::to_string(pollingAddress_) + ", " + *foreign);
}

} // namespace ddhost
