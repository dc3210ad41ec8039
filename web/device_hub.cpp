/*
 * Runs a device hub. One worker thread runs the jobs that use the bench, the device session and
 * the per-page records, and browser pages reach it through JSON messages. receive checks each
 * message against a table of kinds. It then either runs the handler on the calling thread or
 * queues a job; device jobs first claim a single busy slot under mutex_, and every page is told
 * about it. When the queue is empty, the loop samples the monitor at the set interval whenever
 * something is watched or shown, then pushes samples and refreshed views. Stop flags and interrupt
 * counts are shared under mutex_ with the session hooks, and method dialogs wait on wake_ for
 * their page's answer.
 */
#include "web/device_hub.h"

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


// receive matches message types against this table. Each entry gives the members beyond type, id
// and device (true marks a required member), how the kind runs, its handler, and the busy text
// shown while a WithDevice job holds the device. AtOnce kinds run on the receiving thread, so an
// abort or a dialog answer reaches a device job that is still running.
const std::vector<DeviceHub::Work::MessageKind>& DeviceHub::Work::messageKinds() {
    using K = wb::JsonKind;
    using R = MessageKind::Runs;
    const wb::JsonMember name{"name", K::Text, true};
    const wb::JsonMember text{"text", K::Text, true};
    // Built once, on the first call; the local name and text members are copied into the entries.
    static const std::vector<MessageKind> kinds = {
        {"lang", {{"lang", K::Text, true}}, R::InTurn, &Work::language, ""},
        {"menu.open", {{"name", K::Text}}, R::InTurn, &Work::openMenu, ""},
        {"view.invalid", {{"show", K::Boolean, true}}, R::InTurn, &Work::showInvalid, ""},
        {"edit.stage", {name, {"value", K::Text | K::Number, true}}, R::InTurn, &Work::stageEdit, ""},
        {"edit.unstage", {name}, R::InTurn, &Work::unstageEdit, ""},
        {"edits.discard", {}, R::InTurn, &Work::discardEdits, ""},
        {"edits.send", {}, R::WithDevice, &Work::sendEdits, "Sending edits"},
        {"method.run", {name}, R::WithDevice, &Work::runMethod, "Running method"},
        {"dialog.answer",
         {{"dialog", K::Integer, true},
          {"ok", K::Boolean},
          {"cancel", K::Boolean},
          {"choice", K::Integer},
          {"value", K::Text | K::Number}},
         R::AtOnce,
         &Work::answerDialog,
         ""},
        {"abort", {}, R::AtOnce, &Work::abort, ""},
        {"upload", {}, R::WithDevice, &Work::upload, "Uploading"},
        {"file.open", {name, text}, R::InTurn, &Work::openFile, ""},
        {"file.close", {}, R::InTurn, &Work::closeFile, ""},
        {"diff", {name, text}, R::WithDevice, &Work::diff, "Comparing a file with the device"},
        {"download.preview", {name, text}, R::WithDevice, &Work::previewDownload, "Preparing a download"},
        {"download.confirm", {{"plan", K::Text, true}}, R::WithDevice, &Work::confirmDownload, "Downloading"},
        {"monitor.start", {}, R::InTurn, &Work::startMonitor, ""},
        {"monitor.pause", {}, R::InTurn, &Work::pauseMonitor, ""},
    };
    return kinds;
}

// Declares the bench, begins the device, and wires the page builtins and session hooks to this
// object before the thread starts. The first job queued is the connect. It is marked as a device
// job and shown as busy under page 0, so pages that open in the meantime see the hub busy.
DeviceHub::Work::Work(std::unique_ptr<wb::Device> device, HubSettings settings)
    : settings_(std::move(settings)), line_(std::move(device)) {
    bench_.declareAll();
    device_ = std::make_shared<WorkDevice>(line_, bench_);
    device_->begin();
    service_ = std::make_shared<PageBuiltins>(bench_, [this](const DialogRequest& r) { return askPage(r); });
    service_->attachDevice(device_);
    // Each call uses up one pending interrupt, and none is reported while stops are held.
    service_->setInterrupts([this] {
        std::lock_guard lock(mutex_);
        if (holdStops_ || interrupts_ == 0) return false;
        --interrupts_;
        return true;
    });
    wb::SessionHooks hooks;
    hooks.runMethod = [this](const std::string& method) { return wb::runMethodBody(bench_, service_, method); };
    // Stops are held while a method must run to its end; the Release guard clears the flag on
    // return or throw.
    hooks.runMethodToItsEnd = [this](const std::string& method) {
        holdStops_ = true;
        struct Release {
            bool& hold;
            ~Release() { hold = false; }
        } release{holdStops_};
        return wb::runMethodBody(bench_, service_, method);
    };
    hooks.progress = [this](const wb::SessionProgress& p) { progress(p); };
    // The session polls this; a stop is reported only while no method holds stops.
    hooks.stopRequested = [this] {
        std::lock_guard lock(mutex_);
        return stopped_ && !holdStops_;
    };
    session_ = std::make_unique<wb::DeviceSession>(bench_, *device_, std::move(hooks));
    busy_ = Busy{0, "Connecting to the device"};
    queue_.push_back({0, Json(), true, [this] { connectDevice(0, Json::object()); }});
    thread_ = std::thread([this] { loop(); });
}

// Sets quit, stop and one interrupt together, so a running job stops, a waiting dialog gives up
// and the loop returns, and only then joins the thread.
DeviceHub::Work::~Work() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        stopped_ = true;
        ++interrupts_;
    }
    wake_.notify_all();
    thread_.join();
}

// ---- pages and messages

int DeviceHub::Work::open(std::shared_ptr<PageLink> link) {
    // Ids come from a counter starting at 1, so 0 never names a page and serves as the hub's own
    // owner in busy_. The link is registered at once so that send finds it. The Page record and
    // its first messages (hello, device, menu, edits) are made later, in a queued job on the
    // worker thread.
    int id = 0;
    {
        std::lock_guard lock(mutex_);
        id = ++pagesOpened_;
        links_[id] = link;
    }
    enqueue({id, Json(), false, [this, id, link] {
                 auto& page = pages_[id];
                 page.link = link;
                 page.language = settings_.language;
                 send(id, helloMessage(page.language, settings_.link));
                 pushDevice(id);
                 pushMenu(id);
                 pushEdits(id);
             }});
    return id;
}

// The link is removed at once, so sends to the page stop. The Page record is erased later by a
// job, in queue order.
void DeviceHub::Work::close(int page) {
    {
        std::lock_guard lock(mutex_);
        links_.erase(page);
        if (busy_ && busy_->page == page) { // what it started stops as at Ctrl-C
            stopped_ = true;
            ++interrupts_;
        }
    }
    wake_.notify_all();
    enqueue({page, Json(), false, [this, page] { pages_.erase(page); }});
}

// Checks in order: size, strict JSON, a string type, a known kind, the members, then the device.
// Each failure is answered with an error that carries the id when it is usable.
void DeviceHub::Work::receive(int page, std::string_view text) {
    if (text.size() > settings_.maxMessageBytes) {
        answerError(page, Json(), "too-large",
                    "message of " + std::to_string(text.size()) + " bytes; at most " +
                        std::to_string(settings_.maxMessageBytes) + " are taken");
        return;
    }
    Json message;
    try {
        message = wb::parseStrictJson(text, 16);
    } catch (const wb::JsonFault& e) {
        answerError(page, Json(), "malformed", e.what());
        return;
    }
    if (!message.is_object() || !message.contains("type") || !message["type"].is_string()) {
        answerError(page, Json(), "malformed", "a message is an object with a \"type\"");
        return;
    }
    Json id = message.value("id", Json());
    // An id that is neither text nor a number is dropped, so {"id": [1]} is answered with no id.
    if (!id.is_null() && !id.is_string() && !id.is_number()) id = Json();
    const auto type = message["type"].get<std::string>();
    const auto kind = std::find_if(messageKinds().begin(), messageKinds().end(),
                                   [&](const MessageKind& k) { return k.type == type; });
    if (kind == messageKinds().end()) {
        answerError(page, id, "unknown-type", "unknown message type " + wb::inQuotes(type));
        return;
    }
    auto members = kind->members;
    for (const auto& common : {wb::JsonMember{"type", wb::JsonKind::Text, true},
                               wb::JsonMember{"id", wb::JsonKind::Text | wb::JsonKind::Number},
                               wb::JsonMember{"device", wb::JsonKind::Text}})
        members.push_back(common);
    try {
        wb::checkMembers(message, "", members);
        // Only device "0" exists; any other value is refused as malformed.
        if (message.contains("device") && message["device"] != "0")
            throw wb::JsonFault("device: no device " + wb::inQuotes(message["device"].get<std::string>()));
    } catch (const wb::JsonFault& e) {
        answerError(page, id, "malformed", type + ": " + e.what());
        return;
    }
    const auto handler = kind->handler;
    if (kind->runs == MessageKind::Runs::AtOnce) {
        (this->*handler)(page, message);
        return;
    }
    // The busy slot is claimed under the lock before queuing, so a second device request from any
    // page is refused as busy rather than waiting. Claiming the slot also clears leftover stops
    // and interrupts.
    if (kind->runs == MessageKind::Runs::WithDevice) {
        std::string refusal;
        {
            std::lock_guard lock(mutex_);
            if (busy_) {
                // A page that sends edits.send while another page's upload runs gets "the device
                // is busy: Uploading (another page)". The hub's own connect, owned by page 0,
                // shows without that suffix.
                refusal = "the device is busy: " + busy_->text +
                          (busy_->page == page ? "" : busy_->page == 0 ? "" : " (another page)");
            } else {
                std::string what(kind->busyText);
                if (type == "method.run") what += " " + message["name"].get<std::string>();
                busy_ = Busy{page, what};
                stopped_ = false;
                interrupts_ = 0;
            }
        }
        if (!refusal.empty()) {
            answerError(page, id, "busy", refusal);
            return;
        }
        // Page ids are copied out first, so busyJson (which locks) and send run outside the lock.
        std::vector<int> ids;
        {
            std::lock_guard lock(mutex_);
            for (const auto& [other, link] : links_) ids.push_back(other);
        }
        for (const auto other : ids) send(other, busyJson(other));
    }
    // The job takes the handler and a copy of the message. Device jobs are marked so that runJob
    // frees the busy slot afterward.
    enqueue({page, id, kind->runs == MessageKind::Runs::WithDevice,
             [this, page, handler, message] { (this->*handler)(page, message); }});
}

// The link is fetched under the lock and sent to outside it; a page already closed is skipped
// silently. Invalid UTF-8 in the message is replaced instead of throwing.
void DeviceHub::Work::send(int page, const Json& message) {
    std::shared_ptr<PageLink> link;
    {
        std::lock_guard lock(mutex_);
        const auto it = links_.find(page);
        if (it == links_.end()) return;
        link = it->second;
    }
    link->send(message.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// The text is dumped once and sent to every link that was open when the list was copied.
void DeviceHub::Work::sendAll(const Json& message) {
    std::vector<std::shared_ptr<PageLink>> links;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, link] : links_) links.push_back(link);
    }
    const auto text = message.dump(-1, ' ', false, Json::error_handler_t::replace);
    for (const auto& link : links) link->send(text);
}

void DeviceHub::Work::answerError(int page, const Json& id, const std::string& code, const std::string& message) {
    Json error = {{"type", "error"}, {"code", code}, {"message", message}};
    if (!id.is_null()) error["id"] = id;
    send(page, error);
}

// busy is null when the device is free; mine tells whether this page started the running job.
Json DeviceHub::Work::busyJson(int page) const {
    std::lock_guard lock(mutex_);
    if (!busy_) return {{"type", "busy"}, {"busy", nullptr}};
    const bool mine = busy_->page == page;
    return {{"type", "busy"},
            {"busy", {{"text", busy_->text + (mine || busy_->page == 0 ? "" : " (another page)")}, {"mine", mine}}}};
}

DeviceHub::Work::Page* DeviceHub::Work::page(int id) {
    const auto it = pages_.find(id);
    return it == pages_.end() ? nullptr : &it->second;
}

// ---- the hub's thread

void DeviceHub::Work::enqueue(Job job) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
    }
    wake_.notify_all();
}

// Blocks until the queue is empty and no job runs, or the hub quits. The loop notifies each time
// it goes idle.
void DeviceHub::Work::settle() {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [&] { return (queue_.empty() && !running_) || quit_; });
}

// Waits for a job until the next sample time. If the wait ends with the queue empty, it samples
// (when something is watched or shown), and the next time counts from that moment, so a slow
// sample pushes back the next one. running_ is cleared and announced before each wait so settle
// can see the idle state.
void DeviceHub::Work::loop() {
    auto nextSample = Clock::now();
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            running_ = false;
            wake_.notify_all(); // settle() may wait for this
            wake_.wait_until(lock, nextSample, [&] { return quit_ || !queue_.empty(); });
            if (quit_) return;
            if (queue_.empty()) {
                lock.unlock();
                nextSample = Clock::now() + settings_.sampleInterval;
                if (watchedOrShown()) sample();
                continue;
            }
            job = std::move(queue_.front());
            queue_.pop_front();
            running_ = true;
        }
        runJob(job);
    }
}

// currentPage_ names the page whose job runs, which askPage uses as the dialog's owner. Usage
// errors are answered as "refused" and all other errors as "device".
void DeviceHub::Work::runJob(Job& job) {
    currentPage_ = job.page;
    // finished_ is reset only for device jobs, so a view job run while a method waits in a dialog
    // does not drop the device job's pending answer.
    if (job.device) finished_.reset();
    if (job.device) device_->begin();
    try {
        job.run();
    } catch (const wb::UsageError& e) {
        answerError(job.page, job.id, "refused", e.what());
    } catch (const wb::SessionStopped& e) {
        answerError(job.page, job.id, "device", e.what());
    } catch (const host::Error& e) {
        answerError(job.page, job.id, "device", e.what());
    } catch (const std::exception& e) {
        answerError(job.page, job.id, "device", e.what());
    }
    if (!job.device) return;
    {
        std::lock_guard lock(mutex_);
        busy_.reset();
        stopped_ = false;
        interrupts_ = 0;
        dialog_.reset();
    }
    task_.clear();
    // The answer goes once the device is free, so that the page may go on at once.
    if (finished_) {
        if (!job.id.is_null()) (*finished_)["id"] = job.id;
        send(job.page, *finished_);
        finished_.reset();
    }
    // After a device job, every page gets its busy state, device view, menu and edits again.
    refreshPages();
}

// Sampling needs a monitor and at least one page that is watching, or that shows a dynamic
// variable from the device rather than a file.
bool DeviceHub::Work::watchedOrShown() {
    if (!monitor_) return false;
    return std::any_of(pages_.begin(), pages_.end(),
                       [](const auto& p) { return p.second.watching || (p.second.showsDynamic && !p.second.file); });
}

// The monitor's variables are snapshotted before sampling so the changed ones can be found. A
// failing sample still goes out, with its message under missing.
void DeviceHub::Work::sample() {
    const auto before = wb::snapshotOf(bench_, monitor_->variables());
    wb::Sample sample;
    try {
        sample = monitor_->sample();
    } catch (const std::exception& e) {
        sample.missing = e.what();
    }
    // A change in deviceStatus, or in any diagnostic-class variable, resends the device view.
    // Other changes resend the menu only to the pages that show those variables.
    const auto changed = wb::changedSince(bench_, before);
    // The health shows the status bits only: the device view is sent again where they change.
    const bool statusChanged =
        session_->deviceStatus() != shownStatus_ || std::any_of(changed.begin(), changed.end(), [&](const auto& name) {
            return session_->catalog().hasClass(name, wb::kDiagnosticClass);
        });
    shownStatus_ = session_->deviceStatus();
    const auto t = millisecondsSince1970();
    for (auto& [id, page] : pages_) {
        if (page.watching) {
            Json values = Json::array();
            for (const auto& [name, value] : sample.values) {
                // Diagnostic-class variables are left out of the watched values.
                if (session_->catalog().hasClass(name, wb::kDiagnosticClass)) continue;
                auto variable = bench_.find<wb::VariableObject>(name, dd::kVariable);
                values.push_back({{"name", name},
                                  {"label", wb::labelText(*variable, page.language)},
                                  {"value", value.isNumber() ? Json(value.toNumber()) : Json()},
                                  {"text", wb::valueText(*variable, value, page.language)},
                                  {"unit", wb::unitText(bench_, name, page.language)}});
            }
            for (const auto& [name, why] : sample.unavailable) {
                auto variable = bench_.find<wb::VariableObject>(name, dd::kVariable);
                values.push_back({{"name", name},
                                  {"label", wb::labelText(*variable, page.language)},
                                  {"value", nullptr},
                                  {"text", why},
                                  {"unit", ""}});
            }
            send(id, {{"type", "sample"},
                      {"t", t},
                      {"values", values},
                      {"missing", sample.missing ? Json(*sample.missing) : Json()}});
        }
        // Pages showing a file do not follow device changes.
        if (page.file) continue;
        const auto& shown = page.shownVariables;
        if (std::any_of(changed.begin(), changed.end(),
                        [&](const std::string& name) { return shown.count(name) != 0; }))
            pushMenu(id);
        if (statusChanged) pushDevice(id);
    }
}

// Identity comes from benchOf the page, while health always comes from bench_ and the live device
// status.
void DeviceHub::Work::pushDevice(int id) {
    auto* page = this->page(id);
    if (!page) return;
    const auto& language = page->language;
    Json device = {{"type", "device"},
                   {"device", "0"},
                   {"connection", {{"state", connectionState_}, {"text", connectionText_}}},
                   {"source",
                    page->file ? Json{{"kind", "file"}, {"text", page->fileName}}
                               : Json{{"kind", "device"}, {"text", settings_.link}}},
                   {"identity", identityView(benchOf(*page), session_->catalog(), language)},
                   {"health", healthView(bench_, session_->catalog(), session_->deviceStatus(), language)},
                   {"busy", busyJson(id)["busy"]}};
    send(id, device);
}

// The last entry of the page's path is the menu shown, so the path must not be empty. A file page
// gets no catalog.
void DeviceHub::Work::pushMenu(int id) {
    auto* page = this->page(id);
    if (!page) return;
    MenuRequest request;
    request.menu = page->path.back();
    request.path = page->path;
    request.language = page->language;
    request.catalog = page->file ? nullptr : &session_->catalog();
    for (const auto& [name, value] : page->staged) request.staged[name] = value;
    // shownVariables and showsDynamic are rebuilt from every variable item before invalid ones are
    // dropped (unless showInvalid is set); sample relies on both to decide what to refresh.
    auto menu = menuView(benchOf(*page), request);
    page->shownVariables.clear();
    page->showsDynamic = false;
    Json items = Json::array();
    for (auto& item : menu["items"]) {
        if (item["kind"] == "variable") {
            page->shownVariables.insert(item["name"].get<std::string>());
            page->showsDynamic = page->showsDynamic || item["dynamic"].get<bool>();
            if (!item["valid"].get<bool>() && !page->showInvalid) continue;
        }
        items.push_back(std::move(item));
    }
    menu["items"] = std::move(items);
    menu["showInvalid"] = page->showInvalid;
    send(id, menu);
}

void DeviceHub::Work::pushEdits(int id) {
    auto* page = this->page(id);
    if (!page) return;
    Json items = Json::array();
    // Access-code values never leave as text; the page sees ***.
    for (const auto& [name, value] : page->staged) {
        auto variable = bench_.find<wb::VariableObject>(name, dd::kVariable);
        items.push_back({{"name", name},
                         {"label", wb::labelText(*variable, page->language)},
                         {"text", dd::isAccessCodeVariable(name) ? std::string("***")
                                                                 : ddhost::shownValue(bench_, name, value, page->language)}});
    }
    send(id, {{"type", "edits"}, {"items", items}});
}

// Records the status as now shown, so the next sample compares against what the pages have.
void DeviceHub::Work::refreshPages() {
    shownStatus_ = session_->deviceStatus();
    for (auto& [id, page] : pages_) {
        send(id, busyJson(id));
        pushDevice(id);
        pushMenu(id);
        pushEdits(id);
    }
}

// Progress goes to every page, and only while a task name is set; runJob clears it after each
// device job.
void DeviceHub::Work::progress(const wb::SessionProgress& p) {
    if (task_.empty()) return;
    sendAll({{"type", "progress"},
             {"task", task_},
             {"done", p.done},
             {"total", p.total},
             {"transactions", p.figures.transactions},
             {"linkSeconds", seconds(p.figures.linkTime)}});
}

// ---- method dialogs

std::optional<wb::ScriptAnswer> DeviceHub::Work::askPage(const DialogRequest& request) {
    // Indexed by the order of the request kinds; both entry kinds show as "entry".
    static constexpr const char* kKinds[] = {"acknowledge", "delay", "entry", "entry", "list"};
    // The dialog belongs to the page whose job is running.
    const int owner = currentPage_;
    auto* page = this->page(owner);
    Json message = {{"type", "dialog"}, {"kind", kKinds[static_cast<int>(request.kind)]}, {"text", request.text}};
    if (request.kind == DialogRequest::Kind::Delay) message["seconds"] = request.seconds;
    if (request.kind == DialogRequest::Kind::List) message["choices"] = request.choices;
    // A method's local entry may be an access code (the transcript hides one
    // by its value), so the page takes it in a password field.
    if (request.kind == DialogRequest::Kind::LocalEntry) message["edit"] = {{"type", "secret"}, {"refused", nullptr}};
    if (request.kind == DialogRequest::Kind::DeviceEntry) {
        auto form = editForm(bench_, session_->catalog(), request.variable, page ? page->language : "en");
        // When the variable has no edit form, an unbounded integer entry is offered instead.
        if (form.is_null()) form = {{"type", "integer"}, {"min", nullptr}, {"max", nullptr}, {"format", nullptr}};
        form["refused"] = nullptr; // a method may enter what the user may not edit
        message["edit"] = form;
    }
    std::unique_lock lock(mutex_);
    // Nothing is asked of a closed page or while an interrupt is pending; returning nullopt
    // cancels the dialog.
    if (!links_.count(owner) || interrupts_ > 0) return std::nullopt;
    const int number = ++dialogs_;
    dialog_ = PendingDialog{number, owner, request, std::nullopt};
    message["dialog"] = number;
    // The message is sent outside the lock because send locks mutex_ itself.
    lock.unlock();
    send(owner, message);
    lock.lock();
    // Negative seconds count as zero; only Delay dialogs use this deadline.
    const auto deadline = Clock::now() + std::chrono::seconds(std::max(request.seconds, 0));
    for (;;) {
        // On each pass the loop checks, in order: cancellation, an answer, queued view jobs, and
        // only then waits.
        const bool gone = !links_.count(owner);
        if (gone || interrupts_ > 0 || quit_) break; // cancelled as Ctrl-C cancels it
        if (dialog_ && dialog_->answer) {
            auto answer = *dialog_->answer;
            dialog_->answer.reset();
            lock.unlock();
            // The answer is checked on a copy outside the lock, because checkedAnswer may send an
            // error. A rejected answer leaves the dialog waiting for another.
            PendingDialog copy{number, owner, request, answer};
            auto checked = checkedAnswer(copy);
            lock.lock();
            if (checked) {
                dialog_.reset();
                if (checked->kind == wb::ScriptAnswer::Kind::Cancel) return std::nullopt;
                return checked;
            }
            continue;
        }
        // Other pages' views go on while the method waits.
        const auto view = std::find_if(queue_.begin(), queue_.end(), [](const Job& j) { return !j.device; });
        if (view != queue_.end()) {
            auto job = std::move(*view);
            queue_.erase(view);
            lock.unlock();
            // runJob sets currentPage_ to the view job's page, so the dialog's page is put back
            // afterward.
            const int running = currentPage_;
            runJob(job);
            currentPage_ = running;
            lock.lock();
            continue;
        }
        if (request.kind == DialogRequest::Kind::Delay) {
            // A Delay dialog answers Ok by itself once its seconds pass; other kinds wait only for
            // a wake.
            if (wake_.wait_until(lock, deadline) == std::cv_status::timeout && Clock::now() >= deadline) {
                dialog_.reset();
                wb::ScriptAnswer ok;
                ok.kind = wb::ScriptAnswer::Kind::Ok;
                return ok;
            }
        } else {
            wake_.wait(lock);
        }
    }
    dialog_.reset();
    return std::nullopt;
}

// The page's answer as the dialog takes it; none (and an error to the page)
// where it does not fit, so that the dialog stays.
std::optional<wb::ScriptAnswer> DeviceHub::Work::checkedAnswer(PendingDialog& dialog) {
    const auto& given = *dialog.answer;
    wb::ScriptAnswer answer;
    using Kind = DialogRequest::Kind;
    const auto kind = dialog.request.kind;
    // cancel wins over any other member in the answer.
    if (given.value("cancel", false)) {
        answer.kind = wb::ScriptAnswer::Kind::Cancel;
        return answer;
    }
    try {
        if ((kind == Kind::Acknowledge || kind == Kind::Delay) && given.value("ok", false)) {
            answer.kind = wb::ScriptAnswer::Kind::Ok;
        } else if (kind == Kind::List && given.contains("choice")) {
            const auto choice = given["choice"].get<std::int64_t>();
            // With 3 choices only 0, 1 or 2 pass; 3 gives "choose one of the 3 entries, from 0".
            if (choice < 0 || static_cast<std::size_t>(choice) >= dialog.request.choices.size())
                throw wb::UsageError("choose one of the " + std::to_string(dialog.request.choices.size()) +
                                     " entries, from 0");
            answer.kind = wb::ScriptAnswer::Kind::Choice;
            answer.choice = static_cast<std::int32_t>(choice);
        } else if (kind == Kind::LocalEntry && given.contains("value")) {
            const auto& value = given["value"];
            // A local entry must be an integer in the int32 range; 2.5 or 3000000000 is refused.
            if (!value.is_number_integer() || value.get<std::int64_t>() < INT32_MIN ||
                value.get<std::int64_t>() > INT32_MAX)
                throw wb::UsageError("enter a whole number");
            answer.kind = wb::ScriptAnswer::Kind::Value;
            answer.value = static_cast<std::int32_t>(value.get<std::int64_t>());
        } else if (kind == Kind::DeviceEntry && given.contains("value")) {
            answer.kind = wb::ScriptAnswer::Kind::Value;
            // enteredValue turns the given text or number into a value for the dialog's variable.
            answer.value = enteredValue(bench_, dialog.request.variable, given["value"]);
        } else {
            throw wb::UsageError("this dialog takes " +
                                 std::string(kind == Kind::List                                 ? "\"choice\""
                                             : kind == Kind::Acknowledge || kind == Kind::Delay ? "\"ok\""
                                                                                                : "\"value\"") +
                                 " or \"cancel\"");
        }
    } catch (const wb::UsageError& e) {
        // The error carries the dialog number so the page can tie it to the open dialog, which
        // stays open.
        send(dialog.page, {{"type", "error"}, {"code", "bad-value"}, {"dialog", dialog.number}, {"message", e.what()}});
        return std::nullopt;
    }
    return answer;
}

// Runs at once on the receiving thread. It stores the message as the pending answer and wakes
// askPage, which checks it. A dialog number or page that does not match is answered with
// not-found.
void DeviceHub::Work::answerDialog(int page, const Json& message) {
    {
        std::lock_guard lock(mutex_);
        if (!dialog_ || dialog_->number != message["dialog"].get<std::int64_t>() || dialog_->page != page) {
            // Answered already, cancelled, or another page's.
        } else {
            dialog_->answer = message;
            wake_.notify_all();
            return;
        }
    }
    answerError(page, message.value("id", Json()), "not-found",
                "no dialog " + message["dialog"].dump() + " waits for this page");
}

// Only the page that started the running device job may stop it. The stop and the interrupt reach
// the session hooks and any waiting dialog.
void DeviceHub::Work::abort(int page, const Json& message) {
    {
        std::lock_guard lock(mutex_);
        if (busy_ && busy_->page == page) {
            stopped_ = true;
            ++interrupts_;
            wake_.notify_all();
            return;
        }
    }
    answerError(page, message.value("id", Json()), "not-found", "nothing this page started is running");
}

// ---- the hub

DeviceHub::DeviceHub(std::unique_ptr<wb::Device> device, HubSettings settings)
    : work_(std::make_unique<Work>(std::move(device), std::move(settings))) {}
// Defined here, where Work is a complete type, so the unique_ptr can destroy it.
DeviceHub::~DeviceHub() = default;

// Each of these calls forwards straight to Work.
int DeviceHub::open(std::shared_ptr<PageLink> link) { return work_->open(std::move(link)); }
void DeviceHub::close(int page) { work_->close(page); }
void DeviceHub::receive(int page, std::string_view message) { work_->receive(page, message); }
std::optional<DownloadFile> DeviceHub::configurationFile() const { return work_->configurationFile(); }
std::optional<DownloadFile> DeviceHub::transcriptFile() const { return work_->transcriptFile(); }
void DeviceHub::settle() { work_->settle(); }

} // namespace web
