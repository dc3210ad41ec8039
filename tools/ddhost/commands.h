#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "host/variant.h"
#include "tools/ddhost/interrupt.h"
#include "tools/ddhost/terminal_input.h"
#include "tools/ddhost/device_option.h"
#include "workbench/builtins/scripted_builtins.h"
#include "workbench/workbench.h"

namespace ddhost {

// What the user gave on the command line.
struct Options {
    std::vector<std::string> sets;
    std::vector<std::string> withouts;
    bool json = false;
    std::string language = "en";
    std::string iconsFolder;
    std::string kind;
    std::string name;
    std::string operation;
    std::string script;
    std::string transcript;
    std::string assignment;         // edit: VAR=VALUE
    TerminalInput* terminal = nullptr; // a person's input; dialogs are asked only there
    DeviceOptions device;
    bool pty = false;                  // sim: serve on a new pseudo-terminal
    bool reset = false;                // sim: the default transmitter back to the factory's state
    std::string faults;                // sim: the faults to inject
    std::string deviceFile;            // sim: the device's state, read and written
    std::uint32_t pace = 1200;         // sim: bit/s of the replies, 0 at once
    std::size_t devices = 0;           // sim: numbered transmitters in multidrop; 0: one at address 0
    bool hartIp = false;               // sim: serve an I/O system over HART-IP
    std::string listen = "127.0.0.1:5094"; // sim --hart-ip: HOST[:PORT]
    bool tcp = false;                  // sim --hart-ip: TCP rather than UDP
    std::size_t sessions = 8;          // sim --hart-ip: sessions open at once
    std::ostream* diagnostics = nullptr; // standard error: frame traces

    // The device commands: the simulated transmitter unless --device names another.
    DeviceOptions liveDevice{"sim", false, {}};
    int pollingAddress = 0;
    bool pollingAddressGiven = false;   // --poll given: also picks among the devices --device-id finds
    bool scan = false;                  // connect: poll a range of addresses
    std::string scanRange = "0-63";     // connect --scan: FIRST-LAST
    std::vector<std::string> arguments; // read: variables; write: VAR=VALUE; download, diff: files
    std::string firstFile, secondFile;  // diff: FILE and FILE2, then the arguments
    std::string outFile;                // upload
    std::string from;                   // menu: a configuration file
    bool dryRun = false;                // download
    int count = 0;                      // monitor: samples, 0 until Ctrl-C
    double interval = 1.0;              // monitor: seconds between samples
    bool intervalGiven = false;         // monitor --all: without it, as fast as the lines allow
    bool burst = false;                 // monitor: the values of the device's burst frames
    bool outputIsTerminal = false;      // progress bars and redrawn screens only there

    // The history of device work (native host).
    std::string store;                  // --store SPEC; empty: DDHOST_STORE or the default file
    bool noHistory = false;             // --no-history: nothing recorded for this command
    std::string historyDevice;          // history --device ID
    std::string historyTag;             // history --tag TAG
    std::string since, until;           // history: UTC times
    std::vector<std::string> kinds;     // history --kind
    bool csv = false;                   // history --csv
    std::int64_t recordNumber = 0;      // history show N

    // serve
    std::string serveAt = "127.0.0.1:8080"; // --listen HOST:PORT
    std::string token;                     // asked of every page; generated beyond loopback

    // Several devices behind one device option.
    std::string deviceId;               // the device of that id among those the device option reaches
    std::string addresses;              // polling addresses a search for --device-id or --all polls; empty: all
    bool all = false;                   // upload, monitor: every device found
    int jobs = 0;                       // upload --all: devices at a time; 0: as many as the lines allow
    // Parallel work on several devices: the caller watches Ctrl-C and says
    // here when to stop; no catcher of its own is installed.
    std::function<bool()> stopRequested;
};

using State = std::vector<std::pair<std::string, host::Variant>>;

// A freshly declared store with the user's values and withouts applied.
State prepare(wb::Workbench& bench, const Options& options);
// The user's values and withouts, applied to a declared store.
State applyState(wb::Workbench& bench, const Options& options);

int overviewCommand(std::ostream& out);
int infoCommand(const Options& options, std::ostream& out);
int itemsCommand(const Options& options, std::ostream& out);
int showCommand(const Options& options, std::ostream& out);
int exportCommand(const Options& options, std::ostream& out);
int callsCommand(const Options& options, std::ostream& out);
int menuCommand(const Options& options, std::ostream& out);
int runCommand(const Options& options, std::ostream& out);
int editCommand(const Options& options, std::ostream& out);
int simCommand(const Options& options, std::ostream& out, std::ostream& err);
int connectCommand(const Options& options, std::ostream& out);
int uploadCommand(const Options& options, std::ostream& out);
int readCommand(const Options& options, std::ostream& out);
int writeCommand(const Options& options, std::ostream& out);
int downloadCommand(const Options& options, std::ostream& out);
int diffCommand(const Options& options, std::ostream& out);
int monitorCommand(const Options& options, std::ostream& out);
// upload --all and monitor --all: every device the device option reaches.
int uploadAllCommand(const Options& options, std::ostream& out);
int monitorAllCommand(const Options& options, std::ostream& out);

// Exit status of a method run that ended through its abort methods.
inline constexpr int kAborted = 3;

// The --script given; without one no device answers and every dialog is
// cancelled.
wb::Script scriptOf(const Options& options);

// The builtins service of method runs: scripted with --script; without one no
// device answers, and the person at the terminal answers the dialogs, or
// where there is none every dialog is cancelled. With --device the device
// answers the sends, or the device given. A Ctrl-C caught cancels the dialog
// or send under way.
std::shared_ptr<wb::ScriptedBuiltins> methodService(wb::Workbench& bench, const Options& options,
                                                    std::ostream& out, std::shared_ptr<wb::Device> device = nullptr);

// Runs method bodies with the service. The --transcript file is written
// whole when the work ends: normally, through abort methods (also after a
// Ctrl-C), or by a failure of the host; bad input leaves it as it was. A
// transcript path that is the script or cannot be written is bad input.
class MethodRunner {
public:
    MethodRunner(wb::Workbench& bench, const Options& options, std::ostream& out,
                 std::shared_ptr<wb::Device> device = nullptr);
    MethodRunner(const MethodRunner&) = delete;
    MethodRunner& operator=(const MethodRunner&) = delete;

    // Does the work (the runs of one command), then writes the transcript;
    // the work's status, or OutputError when the transcript cannot be written.
    int complete(const std::function<int()>& work);

    // True when the method ran to its end, false when it ended through its
    // abort methods.
    bool run(const std::string& method);

    // Every call of the builtins service so far, as the transcript holds it.
    const std::vector<nlohmann::ordered_json>& transcript() const { return service_->transcript(); }

private:
    void writeTranscript() const;

    std::optional<InterruptCatcher> interrupts_; // none where the caller watches Ctrl-C
    wb::Workbench& bench_;
    std::shared_ptr<wb::ScriptedBuiltins> service_;
    std::string transcriptPath_;
};

} // namespace ddhost
