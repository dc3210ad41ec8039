#include "workbench/device_work/session.h"

#include <algorithm>

#include "common/item_kind.h"
#include "workbench/device_work/read_plan.h"
#include "workbench/device_work/variable_state.h"
#include "workbench/language.h"
#include "workbench/transaction_fields.h"

namespace wb {

namespace {

LinkFigures since(const LinkFigures& now, const LinkFigures& start) {
    return {now.transactions - start.transactions, now.bytesSent - start.bytesSent,
            now.bytesReceived - start.bytesReceived, now.linkTime - start.linkTime};
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

DeviceSession::DeviceSession(Workbench& bench, Device& device, SessionHooks hooks)
    : bench_(bench), device_(device), hooks_(std::move(hooks)), catalog_(bench), start_(device.figures()) {}

LinkFigures DeviceSession::figures() const { return since(device_.figures(), start_); }

void DeviceSession::connect(std::uint8_t pollingAddress) {
    pollingAddress_ = pollingAddress;
    device_.setPollingAddress(pollingAddress);
    const auto& identification = catalog_.identification();
    DeviceReply reply;
    try {
        reply = exchange(identification);
    } catch (const SessionStopped& e) {
        if (e.interrupted()) throw;
        throw SessionStopped("no device answers at polling address " + std::to_string(pollingAddress) + " (" +
                             e.what() + ")");
    }
    if (reply.responseCode != 0)
        throw SessionStopped("the device at polling address " + std::to_string(pollingAddress) +
                             " refused to identify itself: " + responseText(identification, reply.responseCode));
}

DeviceReply DeviceSession::exchange(const CatalogEntry& entry) {
    if (hooks_.stopRequested && hooks_.stopRequested()) throw SessionStopped("stopped at the user's request", true);
    auto reply = device_.send(bench_, entry.command, entry.transaction);
    const std::string what = "command " + std::to_string(entry.command) +
                             (entry.transaction ? " transaction " + std::to_string(entry.transaction) : "");
    if (!reply.answered) throw SessionStopped("the device did not answer " + what);
    if (reply.commErrors)
        throw SessionStopped("the device reported communication errors (" + std::to_string(reply.commErrors) +
                             ") to " + what);
    deviceStatus_ = reply.deviceStatus;
    for (const auto& [name, value] : reply.values)
        if (catalog_.isDeviceVariable(name)) fresh_.insert(name);
    return reply;
}

bool DeviceSession::runMethod(const std::string& method) {
    return hooks_.runMethod && hooks_.runMethod(method);
}

bool DeviceSession::runMethodToItsEnd(const std::string& method) {
    if (!hooks_.runMethodToItsEnd) return runMethod(method);
    return hooks_.runMethodToItsEnd(method);
}

void DeviceSession::markStale(const std::vector<std::string>& variables) {
    for (const auto& name : variables) fresh_.erase(name);
}

std::string DeviceSession::responseText(const CatalogEntry& entry, std::int32_t code) const {
    const auto text = catalog_.responseCode(entry, code);
    const std::string number = "response code " + std::to_string(code);
    if (!text) return number;
    return number + " \"" + selectLanguage(text->description, "en") + "\"";
}

ReadReport DeviceSession::read(const std::vector<std::string>& variables, bool withInputs) {
    auto report = readRounds({variables.begin(), variables.end()}, withInputs);
    settleAfterActions(report.read);
    return report;
}

ReadReport DeviceSession::readRounds(std::set<std::string> wanted, bool withInputs) {
    ReadReport report;
    std::erase_if(wanted, [&](const std::string& name) { return !catalog_.isDeviceVariable(name); });
    std::set<std::string> settled, failed; // failed: settled without a value
    for (const auto& name : wanted)
        if (isFresh(name)) settled.insert(name);
    auto pending = [&](const std::string& name) {
        return catalog_.isDeviceVariable(name) && !isFresh(name) && !failed.count(name);
    };
    auto settleWithout = [&](const std::string& name) {
        settled.insert(name);
        failed.insert(name);
    };
    auto reportProgress = [&] {
        if (hooks_.progress) hooks_.progress({settled.size(), wanted.size(), figures()});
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
            const auto state = evaluateVariable(bench_, name);
            validNow[name] = state.valid;
            bool waits = false;
            for (const auto& input : withInputs ? state.inputs : state.validityInputs)
                if (pending(input)) {
                    if (withInputs && !wanted.count(input)) inputsToAdd.insert(input);
                    waits |= std::find(state.validityInputs.begin(), state.validityInputs.end(), input) !=
                             state.validityInputs.end();
                }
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
        wanted.insert(inputsToAdd.begin(), inputsToAdd.end());

        auto valid = [&](const std::string& name) {
            if (auto known = validNow.find(name); known != validNow.end()) return known->second;
            return validNow[name] = evaluateVariable(bench_, name).valid;
        };
        auto usable = [&](const CatalogEntry& entry) {
            return std::all_of(entry.carried.begin(), entry.carried.end(), [&](const std::string& name) {
                return !deferred.count(name) && valid(name);
            });
        };
        // A variable that a transaction waiting on this round's reads also
        // carries may come with it later, at no cost of its own.
        std::set<std::string> now = needed;
        for (const auto& entry : catalog_.entries()) {
            if (entry.operation != kReadOperation || usable(entry)) continue;
            const bool waits = std::all_of(entry.carried.begin(), entry.carried.end(), [&](const std::string& name) {
                return deferred.count(name) || valid(name);
            });
            if (waits)
                for (const auto& name : entry.carried) now.erase(name);
        }
        auto plan = planReads(catalog_, now, usable);
        if (plan.empty() && deferred.empty()) plan = planReads(catalog_, needed, usable);
        reportProgress();
        if (plan.empty()) {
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
            const auto reply = exchange(*planned.sent);
            if (reply.responseCode != 0) {
                const auto code = catalog_.responseCode(*planned.sent, reply.responseCode);
                if (!code || !isWarning(code->type)) {
                    for (const auto& name : planned.fresh) {
                        report.unavailable[name] = "the device answered " + responseText(*planned.sent, reply.responseCode);
                        settleWithout(name);
                    }
                    reportProgress();
                    continue;
                }
            }
            auto values = reply.values;
            const auto aliased = aliasValues(planned, reply.values);
            storeValues(bench_, aliased);
            for (const auto& [name, value] : aliased) {
                values.insert({name, value});
                if (catalog_.isDeviceVariable(name)) fresh_.insert(name);
            }
            for (const auto& name : planned.fresh) {
                if (values.count(name)) {
                    report.read.push_back(name);
                    settled.insert(name);
                } else {
                    report.unavailable[name] = "the reply carried no value";
                    settleWithout(name);
                }
            }
            reportProgress();
        }
    }
    return report;
}

void DeviceSession::settleAfterActions(const std::vector<std::string>& readNow) {
    if (!hooks_.runMethod) return;
    std::vector<std::string> methods;
    for (const auto& name : readNow)
        for (const auto& method : actionNames(evaluateVariable(bench_, name).object->postRead))
            if (!contains(methods, method)) methods.push_back(method);
    if (methods.empty()) return;

    const auto before = snapshotOf(bench_, catalog_.deviceVariables());
    for (const auto& method : methods) runMethod(method);
    const auto stale = staleAfter(bench_, changedSince(bench_, before)).items;
    markStale(stale);
    readRounds({stale.begin(), stale.end()}, false);
}

} // namespace wb
