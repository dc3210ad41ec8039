#pragma once

// What is behind DeviceHub, shared by the files that implement it.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "web/device_hub.h"
#include "web/page_builtins.h"
#include "workbench/device_work/configuration.h"
#include "workbench/device_work/device_changes.h"
#include "workbench/device_work/monitor.h"
#include "workbench/device_work/session.h"
#include "workbench/device_work/writing.h"
#include "workbench/export.h"
#include "workbench/strict_json.h"

namespace web {

using Json = wb::Json;

namespace hub {

using Clock = std::chrono::steady_clock;

// Forwards to a fresh change record for each piece of work, so that what
// a piece of work says became of the device is what it did.
class WorkDevice final : public wb::Device {
public:
    WorkDevice(std::shared_ptr<wb::Device> line, wb::Workbench& bench) : line_(std::move(line)), bench_(bench) {}

    void begin() { record_ = std::make_shared<wb::ChangeRecordingDevice>(line_, bench_); }
    const wb::ChangeRecordingDevice& record() const { return *record_; }

    void setPollingAddress(std::uint8_t address) override { line_->setPollingAddress(address); }
    using Device::send;
    wb::DeviceReply send(wb::Workbench& bench, std::int32_t command, std::int32_t transaction,
                         const hart::Values& assigned) override {
        return record_->send(bench, command, transaction, assigned);
    }
    wb::LinkFigures figures() const override { return line_->figures(); }
    std::optional<wb::BurstReply> listen(wb::Workbench& bench, std::chrono::milliseconds wait) override {
        return line_->listen(bench, wait);
    }
    void forgetHeard() override { line_->forgetHeard(); }

private:
    std::shared_ptr<wb::Device> line_;
    wb::Workbench& bench_;
    std::shared_ptr<wb::ChangeRecordingDevice> record_;
};

inline std::string fileNamed(const Json& message) { return message.value("name", std::string("configuration.json")); }

inline double seconds(std::chrono::microseconds time) { return static_cast<double>(time.count()) / 1e6; }

inline std::int64_t millisecondsSince1970() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}


} // namespace hub

// Everything behind the hub: the pages, the device, the queue of work and
// the thread that does it. The store and the session are touched only on
// that thread; the lock guards the queue, the pages' links, what is busy and
// the dialog under way.
class DeviceHub::Work {
public:
    Work(std::unique_ptr<wb::Device> device, HubSettings settings);
    ~Work();

    int open(std::shared_ptr<PageLink> link);
    void close(int page);
    void receive(int page, std::string_view text);
    std::optional<DownloadFile> configurationFile() const {
        std::lock_guard lock(mutex_);
        return configurationFile_;
    }
    std::optional<DownloadFile> transcriptFile() const {
        std::lock_guard lock(mutex_);
        return transcriptFile_;
    }
    void settle();

private:
    // What a page looks at, kept on the hub's thread.
    struct Page {
        std::shared_ptr<PageLink> link;
        std::string language;
        std::vector<std::string> path{"root_menu"};
        bool showInvalid = false;
        bool watching = false;
        bool showsDynamic = false;           // its menu shows a value the device refreshes
        std::set<std::string> shownVariables; // in its menu
        wb::Writes staged;
        std::unique_ptr<wb::Workbench> file; // a configuration file it looks at, offline
        std::string fileName;
    };

    struct Job {
        int page = 0;
        Json id;
        bool device = false; // talks to the device: one at a time
        std::function<void()> run;
    };

    struct Busy {
        int page = 0;
        std::string text;
    };

    // The dialog a method run waits on.
    struct PendingDialog {
        int number = 0;
        int page = 0;
        DialogRequest request;
        std::optional<Json> answer; // as the page sent it, checked on the hub's thread
    };

    using Handler = void (Work::*)(int page, const Json& message);
    struct MessageKind {
        std::string_view type;
        std::vector<wb::JsonMember> members;
        enum class Runs { AtOnce, InTurn, WithDevice } runs;
        Handler handler;
        std::string_view busyText; // what the device is busy with
    };
    static const std::vector<MessageKind>& messageKinds();

    // Sending
    void send(int page, const Json& message);
    void sendAll(const Json& message);
    void answerError(int page, const Json& id, const std::string& code, const std::string& message);
    Json busyJson(int page) const;

    // The hub's thread
    void loop();
    void runJob(Job& job);
    void enqueue(Job job);
    bool watchedOrShown();
    void sample();
    void pushDevice(int page);
    void pushMenu(int page);
    void pushEdits(int page);
    void refreshPages();
    void progress(const wb::SessionProgress& progress);
    std::optional<wb::ScriptAnswer> askPage(const DialogRequest& request);
    std::optional<wb::ScriptAnswer> checkedAnswer(PendingDialog& dialog);
    Page* page(int id);
    wb::Workbench& benchOf(Page& page) { return page.file ? *page.file : bench_; }
    wb::ReadReport readWholeDevice();
    void keepConfiguration(const wb::ReadReport& report);
    // The answer of the work with the device, sent when it is done.
    void finish(Json answer) { finished_ = std::move(answer); }
    Json deviceLines(const std::string& language);

    // Messages, each on the hub's thread unless it runs at once
    void connectDevice(int page, const Json& message);
    void language(int page, const Json& message);
    void openMenu(int page, const Json& message);
    void showInvalid(int page, const Json& message);
    void stageEdit(int page, const Json& message);
    void unstageEdit(int page, const Json& message);
    void discardEdits(int page, const Json& message);
    void sendEdits(int page, const Json& message);
    void runMethod(int page, const Json& message);
    void answerDialog(int page, const Json& message);
    void abort(int page, const Json& message);
    void upload(int page, const Json& message);
    void openFile(int page, const Json& message);
    void closeFile(int page, const Json& message);
    void diff(int page, const Json& message);
    void previewDownload(int page, const Json& message);
    void confirmDownload(int page, const Json& message);
    void startMonitor(int page, const Json& message);
    void pauseMonitor(int page, const Json& message);

    HubSettings settings_;
    wb::Workbench bench_;
    std::shared_ptr<wb::Device> line_;
    std::shared_ptr<hub::WorkDevice> device_;
    std::shared_ptr<PageBuiltins> service_;
    std::unique_ptr<wb::DeviceSession> session_;
    std::unique_ptr<wb::Monitor> monitor_;
    std::map<int, Page> pages_; // on the hub's thread
    std::string connectionState_ = "connecting", connectionText_;
    std::string task_;          // of the progress shown
    std::int32_t shownStatus_ = 0; // the device status byte the pages' health shows
    int currentPage_ = 0;       // whose work runs
    bool holdStops_ = false;    // a method that puts the device back runs
    struct Plan {
        std::string id, name;
        wb::Configuration configuration;
    };
    std::optional<Plan> plan_;
    std::optional<Json> finished_;
    int plans_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    std::map<int, std::shared_ptr<PageLink>> links_;
    std::optional<Busy> busy_;
    std::optional<PendingDialog> dialog_;
    int dialogs_ = 0;
    int pagesOpened_ = 0;
    int interrupts_ = 0;   // aborts not yet taken by the run
    bool stopped_ = false; // the work under way was asked to stop
    bool running_ = false; // a job runs
    bool quit_ = false;
    std::optional<DownloadFile> configurationFile_, transcriptFile_;
    std::thread thread_;
};

} // namespace web
