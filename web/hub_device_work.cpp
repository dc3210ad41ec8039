/*
 * Handles the page messages that work with the device or change one page's view of it: connecting,
 * choosing a language, walking menus, staging and sending edits, running methods, and uploading,
 * comparing, previewing and downloading configurations. Each handler takes the page id and its
 * parsed message. Device tasks pass their answer to finish. The handlers that only touch a page
 * send to it and push its device, menu and edit views themselves. Per-page state (language, menu
 * path, staged writes, opened file, watching) lives in the record page(id) returns; when that is
 * null the page has gone and page-only handlers do nothing. The kept configuration and transcript
 * files are set under mutex_, and a preview leaves one plan_ that only a matching confirm uses.
 */
#include "web/hub_work.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "common/access_codes.h"
#include "common/item_kind.h"
#include "host/error.h"
#include "tools/ddhost/connection.h"
#include "web/page_builtins.h"
#include "web/page_words.h"
#include "web/view.h"
#include "workbench/device_work/config_diff.h"
#include "workbench/device_work/configuration.h"
#include "workbench/device_work/device_changes.h"
#include "workbench/device_work/download.h"
#include "workbench/device_work/identity.h"
#include "workbench/device_work/monitor.h"
#include "workbench/device_work/variable_state.h"
#include "workbench/device_work/writing.h"
#include "workbench/input_text.h"
#include "workbench/language.h"
#include "workbench/strict_json.h"
#include "workbench/value_text.h"

namespace web {

using namespace hub;

// ---- work with the device

void DeviceHub::Work::keepConfiguration(const wb::ReadReport& report) {
    // Builds the whole configuration from this read report and names its file by the held
    // device_id, so a device_id of 17 gives "device-17.json". Only the final assignment is done
    // under the lock.
    const auto configuration = wb::configurationOf(*session_, report, settings_.link);
    const auto& id = wb::heldValue(bench_, "device_id");
    DownloadFile file{"device-" + std::to_string(static_cast<long>(id.toNumber())) + ".json", "application/json",
                      wb::configurationText(configuration)};
    std::lock_guard lock(mutex_);
    configurationFile_ = std::move(file);
}

// The device's summary lines in the given language. Answers carry them after work that may have
// changed what the device holds.
Json DeviceHub::Work::deviceLines(const std::string& language) {
    return ddhost::wayOutLines(bench_, device_->record(), language);
}

// Shared by connecting, upload and diff. Upload reports the returned report's read and unavailable
// lists.
wb::ReadReport DeviceHub::Work::readWholeDevice() {
    // Every value anew: what was read before may have changed in the device meanwhile.
    session_->markStale(session_->catalog().deviceVariables());
    return session_->readAll();
}

// Any exception, including a device that foreignDevice describes, ends in the catch with state
// "no-answer" and the error text, and no monitor is made. On success the configuration is kept at
// once, so it can be downloaded from the first connection on.
void DeviceHub::Work::connectDevice(int, const Json&) {
    try {
        session_->connect(0);
        if (auto foreign = wb::foreignDevice(bench_, settings_.language))
            throw wb::SessionStopped("at polling address 0, " + *foreign);
        task_ = "upload";
        keepConfiguration(readWholeDevice());
        monitor_ = std::make_unique<wb::Monitor>(*session_);
        connectionState_ = "connected";
        connectionText_ = "Connected (" + settings_.link + ", polling address 0)";
    } catch (const std::exception& e) {
        connectionState_ = "no-answer";
        connectionText_ = e.what();
    }
}

// An unknown code throws before the page is touched. On success the page gets hello again and
// every view in the new language.
void DeviceHub::Work::language(int id, const Json& message) {
    const auto code = message["lang"].get<std::string>();
    if (!wb::isLanguage(code)) throw wb::UsageError("no language " + wb::inQuotes(code) + ": " + wb::languageList());
    auto* page = this->page(id);
    if (!page) return;
    page->language = code;
    send(id, helloMessage(code, settings_.link));
    pushDevice(id);
    pushMenu(id);
    pushEdits(id);
}

void DeviceHub::Work::openMenu(int id, const Json& message) {
    auto* page = this->page(id);
    if (!page) return;
    // With no name the page goes to root_menu. An unknown menu is answered not-found with the
    // message's id, and the path stays as it was.
    const auto name = message.value("name", std::string("root_menu"));
    if (!benchOf(*page).items().find(name, dd::kMenu)) {
        answerError(id, message.value("id", Json()), "not-found", "unknown menu " + wb::inQuotes(name));
        return;
    }
    // Walking back up keeps the path to there; a menu elsewhere starts anew from the root.
    auto& path = page->path;
    // For example, with path root_menu, A, B, opening A trims the path to root_menu, A.
    const auto at = std::find(path.begin(), path.end(), name);
    if (at != path.end()) {
        path.erase(at + 1, path.end());
    } else {
        // The menu at the end of the path is built once more to see whether the named menu is one
        // of its direct submenus.
        const auto shown = menuView(benchOf(*page), {path.back(), {}, page->language, nullptr, {}});
        const bool inside = std::any_of(shown["items"].begin(), shown["items"].end(), [&](const Json& item) {
            return item["kind"] == "menu" && item["name"] == name;
        });
        // With path root_menu, A, opening a menu C that A does not list gives root_menu, C.
        // Opening root_menu itself gives just root_menu.
        if (!inside) path = name == "root_menu" ? std::vector<std::string>{} : std::vector<std::string>{"root_menu"};
        path.push_back(name);
    }
    pushMenu(id);
}

void DeviceHub::Work::showInvalid(int id, const Json& message) {
    if (auto* page = this->page(id)) {
        page->showInvalid = message["show"].get<bool>();
        pushMenu(id);
    }
}

// Always answers edit.check: refused is null when accepted and holds the UsageError text
// otherwise. The message's id is echoed only when given. Other exceptions are not caught here.
void DeviceHub::Work::stageEdit(int id, const Json& message) {
    auto* page = this->page(id);
    if (!page) return;
    const auto name = message["name"].get<std::string>();
    Json check = {{"type", "edit.check"}, {"name", name}, {"refused", nullptr}};
    if (!message.value("id", Json()).is_null()) check["id"] = message["id"];
    try {
        if (page->file) throw wb::UsageError("a file's values are shown: close it to edit the device");
        if (!bench_.find<wb::VariableObject>(name, dd::kVariable))
            throw wb::UsageError("unknown variable " + wb::inQuotes(name));
        const auto value = enteredValue(bench_, name, message["value"]);
        // Works on a copy. A new value replaces any staged one of the same name and moves to the
        // end, and the whole set is checked together. Only a set that passes replaces the staging,
        // so a refused edit leaves earlier staging as it was.
        auto writes = page->staged;
        std::erase_if(writes, [&](const auto& write) { return write.first == name; });
        writes.emplace_back(name, value);
        wb::checkWrites(bench_, session_->catalog(), writes, "the device's current values");
        page->staged = std::move(writes);
    } catch (const wb::UsageError& e) {
        check["refused"] = e.what();
    }
    send(id, check);
    pushEdits(id);
    pushMenu(id);
}

void DeviceHub::Work::unstageEdit(int id, const Json& message) {
    if (auto* page = this->page(id)) {
        // A name that is not staged changes nothing, but the views are still pushed.
        std::erase_if(page->staged, [&](const auto& write) { return write.first == message["name"]; });
        pushEdits(id);
        pushMenu(id);
    }
}

void DeviceHub::Work::discardEdits(int id, const Json&) {
    if (auto* page = this->page(id)) {
        page->staged.clear();
        pushEdits(id);
        pushMenu(id);
    }
}

// An empty staging is refused. The language and writes are copied because the page may close while
// the writes run. The set is checked against the session before anything is written.
void DeviceHub::Work::sendEdits(int id, const Json&) {
    auto* page = this->page(id);
    if (!page) return;
    if (page->staged.empty()) throw wb::UsageError("no edits are staged");
    const auto language = page->language;
    const auto writes = page->staged;
    task_ = "send";
    wb::checkWrites(*session_, writes);
    Json results = Json::array();
    for (const auto& [name, value] : writes) {
        const auto result = wb::writeVariable(*session_, name, value, wb::WriteKind::Edit);
        Json readBack = Json::array();
        wb::UnitValues unitsBefore;
        // Maps each read-back variable to its earlier value. This map goes to shownValue for the
        // before column only, so "before" is shown against the earlier values and "after" against
        // the current ones.
        for (const auto& stale : result.readBack) unitsBefore.emplace(stale.variable, stale.before);
        for (const auto& [stale, before, after] : result.readBack) {
            auto variable = bench_.find<wb::VariableObject>(stale, dd::kVariable);
            wb::evaluateItem(bench_, *variable);
            // The variable is evaluated anew before its label is taken. A row is left out when
            // there was no earlier value, the value did not change, or the variable is
            // host-internal.
            if (before.isEmpty() || before == after || wb::isHostInternal(*variable)) continue;
            readBack.push_back({{"name", stale},
                                {"label", wb::labelText(*variable, language)},
                                {"before", ddhost::shownValue(bench_, stale, before, language, unitsBefore)},
                                {"after", ddhost::shownValue(bench_, stale, after, language)}});
        }
        auto variable = bench_.find<wb::VariableObject>(name, dd::kVariable);
        results.push_back({{"name", name},
                           {"label", wb::labelText(*variable, language)},
                           {"written", result.written},
                           {"before", ddhost::shownValue(bench_, name, result.before, language)},
                           {"holds", ddhost::shownValue(bench_, name, result.holds, language)},
                           {"message", result.message},
                           {"readBack", readBack}});
        // page is looked up again because the pointer may be gone. Each write is unstaged once
        // tried. With a, b, c staged and b not written, a and b leave the staging and c stays.
        if ((page = this->page(id)))
            std::erase_if(page->staged, [&written = name](const auto& w) { return w.first == written; });
        if (!result.written) break;
    }
    Json answer = {{"type", "edits.result"}, {"results", results}, {"device", deviceLines(language)}};
    finish(std::move(answer));
}

// ended is "end", "abort" or "failed". A failure is caught and reported as text instead of being
// thrown.
void DeviceHub::Work::runMethod(int id, const Json& message) {
    const auto name = message["name"].get<std::string>();
    if (!bench_.items().find(name, dd::kMethod)) {
        answerError(id, message.value("id", Json()), "not-found", "unknown method " + wb::inQuotes(name));
        return;
    }
    const auto language = page(id) ? page(id)->language : settings_.language;
    const auto label = itemLabel(bench_, dd::kMethod, name, language);
    service_->setLanguage(language);
    const auto start = service_->transcript().size();
    std::string ended = "end", text;
    try {
        ended = wb::runMethodBody(bench_, service_, name) ? "end" : "abort";
        text = ended == "end" ? label + " ran to its end." : label + " ended through its abort methods.";
    } catch (const std::exception& e) {
        ended = "failed";
        text = label + " failed: " + e.what();
    }
    // Text the method showed reaches the page before method.done.
    if (const auto shown = service_->takeShown(); !shown.empty()) send(id, {{"type", "method.text"}, {"text", shown}});
    std::string transcript;
    const auto& lines = service_->transcript();
    for (auto i = start; i < lines.size(); ++i) transcript += lines[i].dump() + "\n";
    {
        std::lock_guard lock(mutex_);
        transcriptFile_ = DownloadFile{name + "-transcript.jsonl", "application/x-ndjson", std::move(transcript)};
    }
    Json answer = {{"type", "method.done"}, {"name", name},       {"label", label},
                   {"ended", ended},        {"text", text},       {"transcript", "/api/transcript"},
                   {"device", deviceLines(language)}};
    finish(std::move(answer));
}

void DeviceHub::Work::upload(int id, const Json&) {
    task_ = "upload";
    // Counters taken before and after give this upload's share alone: 40 transactions before and
    // 130 after report 90.
    const auto before = session_->figures();
    const auto report = readWholeDevice();
    keepConfiguration(report);
    auto figures = session_->figures();
    figures.transactions -= before.transactions;
    figures.linkTime -= before.linkTime;
    Json unavailable = Json::array();
    const auto language = page(id) ? page(id)->language : settings_.language;
    // Each variable that could not be read is listed by label with its reason. complete is true
    // only when none was unavailable.
    for (const auto& [name, why] : report.unavailable) {
        auto variable = bench_.find<wb::VariableObject>(name, dd::kVariable);
        wb::evaluateItem(bench_, *variable);
        unavailable.push_back({{"label", wb::labelText(*variable, language)}, {"why", why}});
    }
    Json answer = {{"type", "upload.done"},
                   {"variables", report.read.size()},
                   {"transactions", figures.transactions},
                   {"linkSeconds", seconds(figures.linkTime)},
                   {"complete", report.unavailable.empty()},
                   {"unavailable", unavailable},
                   {"file", "/api/configuration"}};
    finish(std::move(answer));
}

void DeviceHub::Work::openFile(int id, const Json& message) {
    auto* page = this->page(id);
    if (!page) return;
    const auto name = fileNamed(message);
    // A bad text throws here and leaves the page as it was. Afterwards the page's views come from
    // a bench built from the file, and stageEdit refuses edits until the file is closed.
    const auto configuration = wb::parseConfiguration(bench_, message["text"].get<std::string>(), name);
    page->file = wb::benchWith(configuration);
    page->fileName = name;
    Json answer = {{"type", "file.opened"}, {"name", name}};
    if (!message.value("id", Json()).is_null()) answer["id"] = message["id"];
    send(id, answer);
    pushDevice(id);
    pushMenu(id);
}

void DeviceHub::Work::closeFile(int id, const Json&) {
    if (auto* page = this->page(id)) {
        page->file.reset();
        page->fileName.clear();
        pushDevice(id);
        pushMenu(id);
    }
}

void DeviceHub::Work::diff(int id, const Json& message) {
    const auto name = fileNamed(message);
    // The file is parsed before the device is read, so a bad file costs no device traffic. The
    // fresh read is also kept as the downloadable configuration.
    const auto file = wb::parseConfiguration(bench_, message["text"].get<std::string>(), name);
    task_ = "upload";
    const auto report = readWholeDevice();
    keepConfiguration(report);
    const auto device = wb::configurationOf(*session_, report, settings_.link);
    const auto language = page(id) ? page(id)->language : settings_.language;
    Json rows = Json::array();
    // The file's value goes in the file column and the device's in the device column.
    for (const auto& difference : wb::compareConfigurations(file, device, language))
        rows.push_back({{"name", difference.variable},
                        {"label", difference.label},
                        {"file", difference.left},
                        {"device", difference.right},
                        {"unit", ""}});
    Json answer = {{"type", "diff.result"}, {"name", name}, {"rows", rows}};
    finish(std::move(answer));
}

void DeviceHub::Work::previewDownload(int id, const Json& message) {
    const auto name = fileNamed(message);
    // A UsageError from the wrapped step gets the file name in front of its text, as "name:
    // reason".
    const auto refusedIn = [&](const auto& work) {
        try {
            return work();
        } catch (const wb::UsageError& e) {
            throw wb::UsageError(name + ": " + e.what());
        }
    };
    auto configuration = refusedIn([&] { return wb::parseConfiguration(bench_, message["text"].get<std::string>(), name); });
    refusedIn([&] { wb::checkDownload(session_->catalog(), configuration); });
    task_ = "upload";
    // Passing true runs the download without writing. The "from" values are shown with the
    // device's bench and the "to" values with the target bench built from the configuration.
    const auto report = refusedIn([&] { return wb::download(*session_, configuration, true); });
    const auto language = page(id) ? page(id)->language : settings_.language;
    const auto target = wb::downloadTarget(configuration);
    Json steps = Json::array();
    for (const auto& step : report.steps) {
        auto variable = bench_.find<wb::VariableObject>(step.variable, dd::kVariable);
        steps.push_back({{"name", step.variable},
                         {"label", wb::labelText(*variable, language)},
                         {"from", ddhost::shownValue(bench_, step.variable, step.from, language)},
                         {"to", ddhost::shownValue(*target, step.variable, step.to, language)}});
    }
    // Ids run p1, p2 and so on, and each preview replaces any earlier plan, so only the newest
    // preview can be confirmed.
    plan_ = Plan{"p" + std::to_string(++plans_), name, std::move(configuration)};
    Json answer = {{"type", "download.plan"}, {"plan", plan_->id}, {"name", name}, {"steps", steps}};
    finish(std::move(answer));
}

void DeviceHub::Work::confirmDownload(int id, const Json& message) {
    // A plan id other than the kept one is answered not-found, and nothing is written.
    if (!plan_ || plan_->id != message["plan"].get<std::string>()) {
        answerError(id, message.value("id", Json()), "not-found",
                    "no download planned as " + wb::inQuotes(message["plan"].get<std::string>()) +
                        ": preview the file again");
        return;
    }
    // The plan is taken and cleared before writing, so a plan can be confirmed once, even if the
    // download stops partway.
    const auto plan = std::move(*plan_);
    plan_.reset();
    const auto language = page(id) ? page(id)->language : settings_.language;
    task_ = "download";
    Json steps = Json::array();
    // Called for each step in turn. A written step shows its value before and what the device
    // holds, so before 1 and holds 2 read "1 -> 2", with any message in brackets after. A refused
    // step shows its refusal text, with written false.
    const auto each = [&](const wb::DownloadStep& step) {
        auto variable = bench_.find<wb::VariableObject>(step.variable, dd::kVariable);
        Json shown = {{"name", step.variable}, {"label", wb::labelText(*variable, language)}};
        if (step.result) {
            shown["written"] = step.result->written;
            shown["text"] = ddhost::shownValue(bench_, step.variable, step.result->before, language) + " -> " +
                            ddhost::shownValue(bench_, step.variable, step.result->holds, language) +
                            (step.result->message.empty() ? "" : " (" + step.result->message + ")");
        } else {
            shown["written"] = false;
            shown["text"] = step.refused;
        }
        steps.push_back(std::move(shown));
    };
    const auto report = wb::download(*session_, plan.configuration, false, each);
    Json answer = {{"type", "download.result"},
                   {"name", plan.name},
                   {"steps", steps},
                   {"stopped", report.stopped},
                   {"device", deviceLines(language)}};
    finish(std::move(answer));
}

void DeviceHub::Work::startMonitor(int id, const Json&) {
    // Only the page's watching flag changes here; no device work is done.
    if (auto* page = this->page(id)) page->watching = true;
}

void DeviceHub::Work::pauseMonitor(int id, const Json&) {
    if (auto* page = this->page(id)) page->watching = false;
}

} // namespace web
