/*
 * Runs one session with a device: sends catalog transactions through a Device, turns a missing or
 * broken reply into SessionStopped with a readable purpose, and tracks which device variables
 * arrived fresh in this session. read plans rounds with planReads, holding back variables whose
 * validity depends on values still to come, and reports each wanted variable as read, not
 * applicable or unavailable; then post-read actions run and what they made stale is read again.
 * Caller hooks decide stops, progress, methods and records, and evaluations are cached until their
 * inputs change.
 */
#include "workbench/device_work/session.h"

#include <algorithm>

#include "common/item_kind.h"
#include "workbench/device_work/read_plan.h"
#include "workbench/device_work/variable_state.h"
#include "workbench/language.h"
#include "workbench/transaction_fields.h"
#include "workbench/value_text.h"

namespace wb {

namespace {

LinkFigures since(const LinkFigures& now, const LinkFigures& start) {
    return {now.transactions - start.transactions, now.retries - start.retries, now.bytesSent - start.bytesSent,
            now.bytesReceived - start.bytesReceived, now.linkTime - start.linkTime};
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Codes any command may answer, whether or not its description lists them.
constexpr std::pair<std::int32_t, const char*> kCommonResponseCodes[] = {
    {32, "busy"},
    {64, "command not implemented"},
};

// One try gives ""; three give " after 3 tries".
std::string afterTries(int tries) { return tries > 1 ? " after " + std::to_string(tries) + " tries" : ""; }

// "A", "A and B", "A, B and 3 more"
std::string listed(const std::vector<std::string>& texts) {
    constexpr std::size_t kShown = 2;
    std::string text;
    for (std::size_t i = 0; i < texts.size() && i < kShown; ++i)
        text += (i == 0 ? "" : i + 1 == texts.size() ? " and " : ", ") + texts[i];
    if (texts.size() > kShown) text += " and " + std::to_string(texts.size() - kShown) + " more";
    return text;
}

} // namespace

// Without a catalog one is built from the bench; start_ takes the device's counters now, so
// figures counts from here.
DeviceSession::DeviceSession(Workbench& bench, Device& device, SessionHooks hooks,
                             std::shared_ptr<const Catalog> catalog)
    : bench_(bench), device_(device), hooks_(std::move(hooks)),
      catalog_(catalog ? std::move(catalog) : std::make_shared<const Catalog>(bench)), start_(device.figures()) {}

LinkFigures DeviceSession::figures() const { return since(device_.figures(), start_); }

// Uses OnStop::Refuse so a pending stop throws before sending; any nonzero response code, warnings
// included, counts as refusal.
void DeviceSession::connect(std::uint8_t pollingAddress) {
    pollingAddress_ = pollingAddress;
    device_.setPollingAddress(pollingAddress);
    const auto& identification = catalog_->identification();
    auto reply = send(identification, {}, OnStop::Refuse);
    if (!reply.answered) throw NoDeviceAnswers("no device answers at polling address " + std::to_string(pollingAddress));
    reply = settle(identification, {}, std::move(reply));
    if (reply.responseCode != 0)
        throw SessionStopped("the device at polling address " + std::to_string(pollingAddress) +
                             " refused to identify itself: " + responseText(identification, reply.responseCode));
}

// A cached evaluation holds while none of its inputs, its validity inputs or the variable itself
// changed since the snapshot taken with it.
const VariableState& DeviceSession::evaluated(const std::string& name) {
    auto known = evaluations_.find(name);
    if (known != evaluations_.end() && changedSince(bench_, known->second.decidedBy).empty()) return known->second.state;
    Evaluation evaluation{evaluateVariable(bench_, name), {}};
    auto inputs = evaluation.state.inputs;
    inputs.insert(inputs.end(), evaluation.state.validityInputs.begin(), evaluation.state.validityInputs.end());
    inputs.push_back(name);
    evaluation.decidedBy = snapshotOf(bench_, inputs);
    return evaluations_.insert_or_assign(name, std::move(evaluation)).first->second.state;
}

bool DeviceSession::stopRequested() const { return hooks_.stopRequested && hooks_.stopRequested(); }

// The status follows every settled reply; only the catalog's device variables are marked fresh.
void DeviceSession::takeValues(const DeviceReply& reply) {
    deviceStatus_ = reply.deviceStatus;
    for (const auto& [name, value] : reply.values)
        if (catalog_->isDeviceVariable(name)) fresh_.insert(name);
}

void DeviceSession::stopIfRequested(const std::string& when, const CatalogEntry& entry,
                                    const std::vector<std::string>& variables) {
    if (stopRequested())
        throw SessionStopped("stopped at the user's request " + when + " " + purpose(entry, variables), true);
}

// Unit-class variables are skipped unless one variable alone was asked for, and labels replace
// names when any variable has an English label, as in "reading x and y (command 3)".
std::string DeviceSession::purpose(const CatalogEntry& entry, const std::vector<std::string>& variables) {
    const std::string command = " (command " + std::to_string(entry.command) + ")";
    if (&entry == &catalog_->identification()) return "identifying the device" + command;
    const bool reads = entry.operation == kReadOperation;
    std::vector<std::string> labels, names;
    // Unit codes ride along with the values they belong to; a variable
    // without a label is the host's business, not the technician's.
    for (const auto& name : variables.empty() ? (reads ? entry.carried : entry.requested) : variables) {
        if (variables.size() != 1 && catalog_->hasClass(name, kUnitClass)) continue;
        names.push_back(name);
        const auto object = evaluateVariable(bench_, name).object;
        if (!selectLanguage(object->label.value_or(""), "en").empty()) labels.push_back(labelText(*object, "en"));
    }
    return (reads ? "reading " : "writing ") + listed(labels.empty() ? names : labels) + command;
}

// Only with OnStop::Refuse is the stop checked, both before sending and after an unanswered send;
// other modes send whatever the user asked.
DeviceReply DeviceSession::send(const CatalogEntry& entry, const std::vector<std::string>& variables, OnStop onStop) {
    if (onStop == OnStop::Refuse) stopIfRequested("before", entry, variables);
    auto reply = device_.send(bench_, entry.command, entry.transaction);
    // A Ctrl-C during the tries, not the device, is why nothing came.
    if (!reply.answered && onStop == OnStop::Refuse) stopIfRequested("while", entry, variables);
    return reply;
}

DeviceReply DeviceSession::exchange(const CatalogEntry& entry, const std::vector<std::string>& variables,
                                    OnStop onStop) {
    return settle(entry, variables, send(entry, variables, onStop));
}

DeviceReply DeviceSession::settle(const CatalogEntry& entry, const std::vector<std::string>& variables,
                                  DeviceReply reply) {
    // No answer is checked before communication errors, and values are taken only after both, so a
    // broken reply never marks variables fresh; nonzero response codes pass on to the caller.
    if (!reply.answered)
        throw SessionStopped("the device did not answer " + purpose(entry, variables) + afterTries(reply.tries));
    if (reply.commErrors)
        throw SessionStopped("the device heard the request broken (communication errors " +
                             std::to_string(reply.commErrors) + ") " + purpose(entry, variables) +
                             afterTries(reply.tries));
    takeValues(reply);
    return reply;
}

// With fresh, frames heard before are dropped first; a wait of 250 ms is spent in passes of 100,
// 100 and 50, and a frame with communication errors is passed over while the wait goes on.
std::optional<BurstReply> DeviceSession::listen(std::chrono::milliseconds wait, bool fresh) {
    // In slices, so that a stop asked for meanwhile is seen soon.
    constexpr std::chrono::milliseconds kSlice{100};
    if (fresh) device_.forgetHeard();
    for (auto left = wait; left > std::chrono::milliseconds::zero(); left -= kSlice) {
        if (stopRequested()) throw SessionStopped("stopped at the user's request", true);
        if (auto burst = device_.listen(bench_, std::min(left, kSlice))) {
            if (burst->reply.commErrors) continue;
            takeValues(burst->reply);
            return burst;
        }
    }
    return std::nullopt;
}

bool DeviceSession::runMethod(const std::string& method) {
    return hooks_.runMethod && hooks_.runMethod(method);
}

bool DeviceSession::runMethodToItsEnd(const std::string& method) {
    // Without a to-its-end hook this falls back to the plain runMethod hook.
    if (!hooks_.runMethodToItsEnd) return runMethod(method);
    return hooks_.runMethodToItsEnd(method);
}

std::optional<std::int64_t> DeviceSession::record(const WorkRecord& record) {
    if (!hooks_.record) return std::nullopt;
    return hooks_.record(record);
}

// Once a name is no longer fresh, the next read fetches it from the device again.
void DeviceSession::markStale(const std::vector<std::string>& variables) {
    for (const auto& name : variables) fresh_.erase(name);
}

// The description's own text is preferred, then the codes any command may answer, else only the
// number.
std::string DeviceSession::responseText(const CatalogEntry& entry, std::int32_t code) const {
    const auto text = catalog_->responseCode(entry, code);
    const std::string number = "response code " + std::to_string(code);
    if (text) return number + " \"" + selectLanguage(text->description, "en") + "\"";
    for (const auto& [common, meaning] : kCommonResponseCodes)
        if (code == common) return number + " (" + meaning + ")";
    return number;
}

// Progress restarts at zero here; readRounds and the rereads after actions count on from it.
ReadReport DeviceSession::read(const std::vector<std::string>& variables, bool withInputs) {
    progress_ = {0, 0, figures()};
    auto report = readRounds({variables.begin(), variables.end()}, withInputs);
    settleAfterActions(report);
    return report;
}

ReadReport DeviceSession::readRounds(std::set<std::string> wanted, bool withInputs) {
    ReadReport report;
    // Only device variables are read; others are dropped from wanted at once.
    std::erase_if(wanted, [&](const std::string& name) { return !catalog_->isDeviceVariable(name); });
    std::set<std::string> settled, failed; // failed: settled without a value
    // Variables already fresh are settled without entering report.read, so a caller wanting one
    // reported marks it stale first.
    for (const auto& name : wanted)
        if (isFresh(name)) settled.insert(name);
    auto pending = [&](const std::string& name) {
        return catalog_->isDeviceVariable(name) && !isFresh(name) && !failed.count(name);
    };
    auto settleWithout = [&](const std::string& name) {
        settled.insert(name);
        failed.insert(name);
    };
    // Counted on from the reads before this one in the same command.
    const auto before = progress_;
    // Counts add to those of reads earlier in the same command: 3 of 3 before and 2 of 5 now
    // report 5 of 8.
    auto reportProgress = [&] {
        progress_ = {before.done + settled.size(), before.total + wanted.size(), figures()};
        if (hooks_.progress && !wanted.empty()) hooks_.progress(progress_);
    };

    // Each round reads what applies by the values held; a variable whose
    // validity depends on values still to come waits for a later round. When
    // a round can do nothing, the values held decide for the waiting ones;
    // when even that brings nothing, what is left has no value.
    bool decideByHeldValues = false;
    for (;;) {
        std::set<std::string> needed, deferred, inputsToAdd;
        std::map<std::string, bool> validNow;
        bool decided = false;
        for (const auto& name : wanted) {
            if (settled.count(name)) continue;
            if (isFresh(name)) { // it came with an earlier reply
                report.read.push_back(name);
                settled.insert(name);
                continue;
            }
            const auto& state = evaluated(name);
            validNow[name] = state.valid;
            bool waits = false;
            // With inputs, every missing input joins wanted, but only a missing validity input
            // makes the variable wait.
            for (const auto& input : withInputs ? state.inputs : state.validityInputs)
                if (pending(input)) {
                    if (withInputs && !wanted.count(input)) inputsToAdd.insert(input);
                    waits |= std::find(state.validityInputs.begin(), state.validityInputs.end(), input) !=
                             state.validityInputs.end();
                }
            // Once held values decide, a waiting variable goes by its current validity instead.
            if (waits && !decideByHeldValues) {
                deferred.insert(name);
            } else if (state.valid) {
                needed.insert(name);
            } else {
                report.notApplicable.push_back(name);
                settleWithout(name);
                decided = true;
            }
        }
        // Added after the loop because it iterates over wanted.
        wanted.insert(inputsToAdd.begin(), inputsToAdd.end());

        auto valid = [&](const std::string& name) {
            if (auto known = validNow.find(name); known != validNow.end()) return known->second;
            return validNow[name] = evaluated(name).valid;
        };
        // A transaction may be sent only when every variable it carries is neither waiting nor
        // invalid now.
        auto usable = [&](const CatalogEntry& entry) {
            return std::all_of(entry.carried.begin(), entry.carried.end(), [&](const std::string& name) {
                return !deferred.count(name) && valid(name);
            });
        };
        // A variable that a transaction waiting on this round's reads also
        // carries may come with it later, at no cost of its own.
        std::set<std::string> now = needed;
        // Example: an entry carrying needed a and waiting b is not usable yet, so a is held back
        // to come with it in a later round.
        for (const auto& entry : catalog_->entries()) {
            if (entry.operation != kReadOperation || usable(entry)) continue;
            const bool waits = std::all_of(entry.carried.begin(), entry.carried.end(), [&](const std::string& name) {
                return deferred.count(name) || valid(name);
            });
            if (waits)
                for (const auto& name : entry.carried) now.erase(name);
        }
        auto plan = planReads(*catalog_, now, usable);
        // If holding back left nothing to read and nothing waits, the held-back variables are read
        // now after all.
        if (plan.empty() && deferred.empty()) plan = planReads(*catalog_, needed, usable);
        reportProgress();
        if (plan.empty()) {
            // A round that settled something or added inputs changes what applies, so the next
            // round evaluates again.
            if (decided || !inputsToAdd.empty()) continue;
            if (!decideByHeldValues && !deferred.empty()) {
                decideByHeldValues = true;
                continue;
            }
            // Only transactions whose other variables do not apply carry these.
            for (const auto& name : needed) {
                report.notApplicable.push_back(name);
                settleWithout(name);
            }
            break;
        }

        for (const auto& planned : plan) {
            // exchange throws SessionStopped when the device does not answer or heard the request
            // broken, ending the whole read.
            const auto reply = exchange(*planned.sent, planned.fresh);
            if (reply.responseCode != 0) {
                const auto code = catalog_->responseCode(*planned.sent, reply.responseCode);
                // An unknown code or one not typed a warning leaves the planned variables
                // unavailable; warnings fall through and their values count.
                if (!code || !isWarning(code->type)) {
                    const auto why = "command " + std::to_string(planned.sent->command) + " answered " +
                                     responseText(*planned.sent, reply.responseCode) + afterTries(reply.tries);
                    for (const auto& name : planned.fresh) {
                        report.unavailable[name] = why;
                        settleWithout(name);
                    }
                    reportProgress();
                    continue;
                }
            }
            auto values = reply.values;
            const auto aliased = aliasValues(planned, reply.values);
            // Alias values are stored in the bench and marked fresh, so the aliases' variables
            // count as read from this one reply.
            storeValues(bench_, aliased);
            for (const auto& [name, value] : aliased) {
                values.insert({name, value});
                if (catalog_->isDeviceVariable(name)) fresh_.insert(name);
            }
            // A planned variable counts as read only when the reply or an alias carried it.
            for (const auto& name : planned.fresh) {
                if (values.count(name)) {
                    report.read.push_back(name);
                    settled.insert(name);
                } else {
                    report.unavailable[name] =
                        "command " + std::to_string(planned.sent->command) + " answered without its value";
                    settleWithout(name);
                }
            }
            reportProgress();
        }
    }
    reportProgress(); // what was settled without a value counts too
    return report;
}

// Collects post-read action names of the read variables in order without repeats, runs them, marks
// stale whatever their changes affect, and reads those again without inputs.
void DeviceSession::settleAfterActions(ReadReport& report) {
    if (!hooks_.runMethod) return;
    std::vector<std::string> methods;
    for (const auto& name : report.read)
        for (const auto& method : actionNames(evaluated(name).object->postRead))
            if (!contains(methods, method)) methods.push_back(method);
    if (methods.empty()) return;

    // Snapshot of the device variables taken before the actions, to see afterwards what they
    // changed.
    const auto before = snapshotOf(bench_, catalog_->deviceVariables());
    for (const auto& method : methods) runMethod(method);
    const auto stale = staleAfter(bench_, changedSince(bench_, before)).items;
    markStale(stale);
    // What the device would not give again has no value now.
    for (const auto& [name, why] : readRounds({stale.begin(), stale.end()}, false).unavailable) {
        std::erase(report.read, name);
        report.unavailable[name] = why;
    }
}

} // namespace wb
