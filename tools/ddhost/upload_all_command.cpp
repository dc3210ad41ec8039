/*
 * Uploads every device found on the line into its own file in a folder, several devices at a time.
 * The command checks the folder and opens the device group over the addresses given. It scans with
 * progress and a stop hook, then runs uploadOne for each found device through forEachDevice. Each
 * upload has its own Connection, but all share one history and one SharedStop. UploadBoard keeps
 * each device's state under a mutex and prints a line when a device is done; on a terminal it
 * redraws the devices at work below those lines. A summary follows, failures go to diagnostics,
 * and a stop throws SessionStopped after the summary.
 */
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <limits>
#include <mutex>
#include <sstream>

#include "tools/ddhost/connection.h"
#include "tools/ddhost/history.h"
#include "tools/ddhost/output_file.h"
#include "tools/ddhost/parallel_devices.h"
#include "tools/ddhost/terminal_input.h"
#include "workbench/input_text.h"

namespace ddhost {

namespace {

// A device's tag as part of a file name: what could leave the folder or
// trouble a shell becomes '_'.
std::string fileNamePart(const std::string& tag) {
    // Any character outside letters, digits, space, '-', '_' and '.' becomes '_', so no '/' or '\'
    // survives. Example: "PT/101:A" gives "PT_101_A".
    if (tag.empty()) return "untagged";
    std::string part = tag;
    for (auto& c : part) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' ||
                           c == '-' || c == '_' || c == '.';
        if (!plain) c = '_';
    }
    // A leading dot becomes '_', so ".." gives "_." and no hidden or parent-folder name results.
    if (part.front() == '.') part.front() = '_';
    return part;
}

// "DO 1 (polling address 1, device id 662316)"
std::string deviceName(const wb::FoundDevice& found, std::size_t lines) {
    return (found.tag.empty() ? "untagged device" : found.tag) + " (" + wb::whereFound(found, lines) +
           ", device id " + std::to_string(found.deviceId) + ")";
}

// Waiting and Working are in progress and only drawn; the other three are final, each printed
// once.
enum class UploadState { Waiting, Working, Written, Incomplete, Failed };

struct DeviceUpload {
    UploadState state = UploadState::Waiting;
    wb::SessionProgress progress;
    std::string path;
    std::string why; // failed: the reason
    wb::LinkFigures figures;
};

class UploadBoard {
public:
    // found_ is kept by reference, so the found vector must outlive the board; uploads_ shares its
    // indexes.
    UploadBoard(std::ostream& out, bool terminal, const std::vector<wb::FoundDevice>& found, std::size_t lines)
        : out_(out), terminal_(terminal), found_(found), lines_(lines), uploads_(found.size()) {}

    // Each device gets its one line when it is done. On a terminal it goes
    // above the devices at work, which are redrawn below it.
    void update(std::size_t index, const std::function<void(DeviceUpload&)>& change) {
        // Held across the change and the printing, so lines from worker threads do not interleave.
        std::lock_guard lock(mutex_);
        change(uploads_[index]);
        const auto& upload = uploads_[index];
        // Progress changes only the state; it reaches the screen through draw.
        if (upload.state == UploadState::Waiting || upload.state == UploadState::Working) return;
        if (!terminal_) {
            out_ << line(index) << std::endl;
            return;
        }
        redraw({line(index)});
    }

    // On a terminal, the devices at work and how many wait, redrawn in
    // place; as many as the terminal has rows for.
    void draw() {
        if (!terminal_) return;
        std::lock_guard lock(mutex_);
        redraw({});
    }

    const std::vector<DeviceUpload>& uploads() const { return uploads_; }

private:
    // Over the devices at work drawn last: the lines of those done since,
    // then the devices at work now. Row by row, never clearing the screen,
    // which some terminals keep in their scrollback.
    void redraw(std::vector<std::string> rows) {
        // The first done rows are finished lines; they stay above and are not counted in
        // atWorkRows_.
        const auto done = rows.size();
        std::size_t waiting = 0;
        for (std::size_t i = 0; i < uploads_.size(); ++i) {
            if (uploads_[i].state == UploadState::Working) rows.push_back(line(i));
            if (uploads_[i].state == UploadState::Waiting) ++waiting;
        }
        // A row stays free for the cursor: a full screen would scroll.
        const auto screenRows = outputSize().rows;
        // A terminal that reports 2 rows or fewer, or none, puts no limit on the rows drawn.
        const std::size_t room = screenRows > 2 ? screenRows - 1 : std::numeric_limits<std::size_t>::max();
        std::size_t more = 0;
        // Example: room 10, 12 at work and 3 waiting: 12 + 1 > 10, so more = 12 - 9 = 3, and 9
        // rows at work plus the summary row fill the 10.
        if (rows.size() - done + (waiting ? 1 : 0) > room) {
            more = rows.size() - done - (room - 1);
            rows.resize(done + room - 1);
        }
        if (more || waiting) {
            std::string rest = more ? std::to_string(more) + " more at work" : "";
            if (waiting) rest += (more ? ", " : "") + std::to_string(waiting) + (waiting == 1 ? " device" : " devices") + " waiting";
            rows.push_back(rest);
        }
        // Moves the cursor up over the rows at work drawn last, so they are overwritten.
        if (atWorkRows_) out_ << "\033[" << atWorkRows_ << "A";
        for (const auto& row : rows) out_ << "\r\033[K" << fitted(row) << "\n";
        // What is left of the rows drawn before is blanked.
        const auto left = atWorkRows_ > rows.size() ? atWorkRows_ - rows.size() : 0;
        for (std::size_t i = 0; i < left; ++i) out_ << "\r\033[K\n";
        // Back up over the blanked rows, so the cursor sits right below what is now drawn.
        if (left) out_ << "\033[" << left << "A";
        out_ << std::flush;
        // Counts the summary row too, so the next redraw moves up over it.
        atWorkRows_ = rows.size() - done;
    }

    std::string line(std::size_t index) const {
        const auto& upload = uploads_[index];
        std::string text = deviceName(found_[index], lines_) + ": ";
        switch (upload.state) {
        case UploadState::Waiting: return text + "waiting";
        case UploadState::Working:
            // A total of 0 means no progress has come yet.
            if (upload.progress.total == 0) return text + "connecting";
            return text + std::to_string(upload.progress.done) + "/" + std::to_string(upload.progress.total) +
                   " items, link " + seconds(upload.progress.figures.linkTime);
        case UploadState::Written:
        case UploadState::Incomplete:
            return text + "wrote " + upload.path + (upload.state == UploadState::Incomplete ? ", incomplete" : "") + ", " +
                   transactionsText(upload.figures) + ", link time " + seconds(upload.figures.linkTime);
        case UploadState::Failed: return text + "failed: " + upload.why;
        }
        return text;
    }

    std::mutex mutex_;
    std::ostream& out_;
    bool terminal_;
    const std::vector<wb::FoundDevice>& found_;
    std::size_t lines_;
    std::vector<DeviceUpload> uploads_;
    std::size_t atWorkRows_ = 0; // drawn below the lines of the devices done
};

// Connects to the device found and uploads it into the folder.
void uploadOne(wb::DeviceGroup& group, const wb::FoundDevice& found, const Options& options,
               const std::shared_ptr<WorkHistory>& history, const std::filesystem::path& folder, UploadBoard& board,
               std::size_t index) {
    std::ostringstream methodOutput; // the post-read actions' own words, which no one reads here
    // Each device has its own Connection over its own line from the group; the history is shared.
    Connection connection(options, group.open(found), found.pollingAddress, methodOutput, history);
    connection.watchProgress([&](const wb::SessionProgress& progress) {
        board.update(index, [&](DeviceUpload& upload) { upload.progress = progress; });
    });
    // Set before connect, so the board shows "connecting" while the link comes up.
    board.update(index, [](DeviceUpload& upload) { upload.state = UploadState::Working; });
    connection.connect();
    // The device id follows the tag, so devices with the same tag, or with no tag, get different
    // files.
    const auto path = (folder / (fileNamePart(found.tag) + "-" + std::to_string(found.deviceId) + ".json")).string();
    const auto configuration = uploadInto(connection, path, options.liveDevice.device);
    board.update(index, [&](DeviceUpload& upload) {
        upload.path = path;
        upload.figures = configuration.figures;
        // A configuration with unavailable variables is still written, but counted as incomplete.
        upload.state = configuration.complete() ? UploadState::Written : UploadState::Incomplete;
        if (!configuration.complete())
            upload.why = std::to_string(configuration.unavailable.size()) + " variables without value";
    });
}

} // namespace

int uploadAllCommand(const Options& options, std::ostream& out) {
    if (options.outFile.empty()) throw wb::UsageError("upload --all needs --out DIR, the folder for the devices' files");
    const std::filesystem::path folder(options.outFile);
    if (!std::filesystem::is_directory(folder))
        throw wb::UsageError("upload --all writes into a folder: " + wb::inQuotes(options.outFile) + " is no folder");
    SharedStop stop;
    // The scan and the board's tick call check(); the devices' own work only reads asked().
    const auto stopRequested = [&stop] { return stop.check(); };
    auto& diagnostics = options.diagnostics ? *options.diagnostics : std::cerr;
    const auto group = openDeviceGroup(options.liveDevice, addressRange(options.addresses, "--addresses"), diagnostics);

    ProgressReport scanProgress(out, options.outputIsTerminal, "scan", "addresses");
    wb::ScanHooks hooks;
    hooks.progress = [&](const wb::SessionProgress& now, const std::string& at) {
        scanProgress.update(now, at.empty() ? "" : "at " + at);
    };
    hooks.stopRequested = stopRequested;
    std::vector<wb::FoundDevice> found;
    try {
        found = foundDevices(*group, hooks);
    } catch (const wb::SessionStopped& e) {
        scanProgress.finish();
        // A stop at the user's request is rethrown with a message saying the search was stopped;
        // other stops go on as they came.
        if (e.interrupted()) throw wb::SessionStopped("upload --all stopped at the user's request while searching the devices", true);
        throw;
    }
    scanProgress.finish();
    if (found.empty()) throw wb::NoDeviceAnswers("no device answers: nothing to upload");

    // Each device's work sees Ctrl-C through the flag; nothing asks the user.
    Options each = options;
    each.terminal = nullptr;
    // A copy for each device's work: no terminal, and stops seen through the shared flag.
    each.stopRequested = [&stop] { return stop.asked(); };
    // One history for all: opened once, warned about once where it cannot be.
    const std::shared_ptr<WorkHistory> history = openHistory(options, options.liveDevice.device, HistoryUse::Reading);
    const auto jobs = jobsFor(options.jobs, *group, found.size());
    out << "Uploading " << found.size() << (found.size() == 1 ? " device" : " devices") << ", " << jobs
        << " at a time, into " << folder.string() << std::endl;
    UploadBoard board(out, options.outputIsTerminal, found, group->lines());
    const auto start = std::chrono::steady_clock::now();
    forEachDevice(
        found, jobs,
        [&](std::size_t index) {
            // An exception fails only its own device; the others go on.
            try {
                uploadOne(*group, found[index], each, history, folder, board, index);
            } catch (const std::exception& e) {
                board.update(index, [&](DeviceUpload& upload) {
                    upload.state = UploadState::Failed;
                    upload.why = e.what();
                });
            }
        },
        [&] {
            // The second callback checks for a stop and redraws the board.
            stopRequested();
            board.draw();
        });

    std::size_t written = 0, incomplete = 0;
    std::vector<std::string> failed;
    std::chrono::microseconds linkTime{0};
    for (std::size_t i = 0; i < found.size(); ++i) {
        const auto& upload = board.uploads()[i];
        if (upload.state == UploadState::Written) ++written;
        if (upload.state == UploadState::Incomplete) ++incomplete;
        if (upload.state == UploadState::Failed) failed.push_back(deviceName(found[i], group->lines()) + ": " + upload.why);
        // Failed devices add the figures they hold, zero unless set.
        linkTime += upload.figures.linkTime;
    }
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    // Incomplete files count as uploaded, and the summary says how many there are.
    out << "Uploaded " << written + incomplete << " of " << found.size() << " devices into " << folder.string();
    if (incomplete) out << " (" << incomplete << " incomplete)";
    out << " in " << seconds(elapsed) << ", link time " << seconds(linkTime) << " in all" << std::endl;
    for (const auto& line : failed) diagnostics << "ddhost: " << wb::shown(line, std::string::npos) << "\n";
    // Thrown only after the summary and the failures are out, so the partial result is still
    // reported.
    if (stop.asked())
        throw wb::SessionStopped("upload --all stopped at the user's request: " + std::to_string(written + incomplete) +
                                     " of " + std::to_string(found.size()) + " devices uploaded",
                                 true);
    // 1 where any device failed or was left incomplete.
    return failed.empty() && incomplete == 0 ? 0 : 1;
}

} // namespace ddhost
