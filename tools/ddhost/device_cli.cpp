/*
 * Declares the device subcommands on a CLI11 app: connect, upload, read, write, download, diff and
 * monitor. It also declares the device options of the menu command. Shared helpers add the link,
 * choice and method options to each subcommand, and footer appends the common device and
 * exit-status help. Every option writes into the one Options object passed in. Callbacks that run
 * after parsing fill derived fields, such as the scan flag and the diff argument list, and reject
 * combinations that plain option rules cannot express. addDeviceCommands returns each subcommand
 * paired with the CommandFunction the caller runs when it was chosen.
 */
#include "tools/ddhost/device_cli.h"

#include <CLI/CLI.hpp>

#include "tools/ddhost/history.h"
#include "tools/ddhost/option_checks.h"
#include "workbench/language.h"

namespace ddhost {

namespace {

// Exit-status text that footer appends. diff writes its own, because there 1 also means
// differences.
constexpr const char* kExitStatus =
    "Exit status: 0 done; 1 the device failed (no answer, a refusal, a value it\n"
    "would not give, not this description's device, stopped); 2 bad input or a\n"
    "write the host refuses; 130 stopped with Ctrl-C.";

// Shared by every footer, and added by hand in diff's, so all device commands explain --device,
// the simulator's state and Ctrl-C alike.
constexpr const char* kDeviceHelp =
    "The device is the simulated transmitter unless --device names a HART modem\n"
    "(serial:PATH) or a pseudo-terminal (pty:PATH, such as 'ddhost sim --pty'\n"
    "prints). The simulated transmitter's state lasts from one command to the\n"
    "next, in $XDG_STATE_HOME/ddhost (~/.local/state/ddhost); 'ddhost sim --reset'\n"
    "brings back the factory's. Ctrl-C stops at the next exchange; a second\n"
    "Ctrl-C ends at once.\n";

// --poll and --device-id pick one device among several on a line.
void addChoiceOptions(CLI::App& command, Options& options) {
    // The each callback runs for every value given. It sets pollingAddressGiven even for an
    // explicit "--poll 0", which the default alone could not show. capture_default_str prints the
    // default in the help.
    command.add_option("--poll", options.pollingAddress, "Polling address of the device, 0 to 63")
        ->capture_default_str()
        ->each([&options](const std::string&) { options.pollingAddressGiven = true; });
    // kNotEmpty refuses an empty id. The text is parsed later, where the Connection is built.
    command.add_option("--device-id", options.deviceId,
                       "Pick the device with this device id (a decimal number, as connect --scan lists it) among "
                       "those that answer; with --poll, at that address")
        ->type_name("ID")
        ->check(kNotEmpty);
    // Kept as text, to be parsed into a range later; an empty value is refused here.
    command.add_option("--addresses", options.addresses,
                       "Polling addresses FIRST-LAST (or one) that the search for --device-id or --all polls "
                       "on a serial line (default 0-63)")
        ->type_name("FIRST-LAST")
        ->check(kNotEmpty);
}

// Link options go into options.liveDevice, while the menu's device options go into options.device.
// All device commands share the choice and language options.
void addLinkOptions(CLI::App& command, Options& options) {
    addDeviceOptions(command, options.liveDevice);
    addChoiceOptions(command, options);
    command.add_option("--lang", options.language, "Language of labels, values and dialogs: " + wb::languageList())
        ->capture_default_str();
}

// The device's methods run as parts of a command: a person at the terminal
// answers their dialogs, otherwise a script's answers do.
void addMethodOptions(CLI::App& command, Options& options) {
    // Method options only make sense on commands that run the description's methods: upload, write
    // and download.
    command.add_option("--script", options.script,
                       "JSON file whose answers answer the dialogs of the methods this command runs "
                       "(see ddhost run --help)")
        ->type_name("FILE")
        ->check(kNotEmpty);
    command.add_option("--transcript", options.transcript,
                       "Write every call of the builtins service to FILE, one JSON array a line")
        ->type_name("FILE")
        ->check(kNotEmpty);
}

// kDeviceHelp ends in a newline, so the added "\n" leaves a blank line before the exit-status
// paragraph.
std::string footer(const std::string& what) { return what + "\n" + kDeviceHelp + "\n" + kExitStatus; }

constexpr const char* kRecordedHelp =
    "What the command does with the device is recorded in the history ('ddhost\n"
    "history' lists it); a history that cannot be used is a warning.\n";

// Used by write and download, the two commands added with HistoryUse::Changing.
constexpr const char* kChangesRecordedHelp =
    "Each write is recorded in the history ('ddhost history' lists it) before its\n"
    "request goes out, and its outcome after the reply. A history that cannot be\n"
    "opened or written refuses the command before anything reaches the device\n"
    "(one line, exit 1), unless --no-history.\n";

// Appended to each file-argument help that readConfigurationArgument serves: download, diff's FILE
// and FILE2, and the menu's --from.
constexpr const char* kPastUpload = "; @N is upload N of the history ('ddhost history --kind upload')";

} // namespace

std::vector<std::pair<CLI::App*, CommandFunction>> addDeviceCommands(CLI::App& app, Options& options) {
    std::vector<std::pair<CLI::App*, CommandFunction>> commands;

    auto* connect = app.add_subcommand("connect", "Find the device and show its identity and status");
    addLinkOptions(*connect, options);
    addHistoryOptions(*connect, options, HistoryUse::Reading);
    // expected(0, 1) lets --scan appear bare or with a range. A bare --scan leaves scanRange
    // empty, which stands for 0-63.
    connect->add_option("--scan", options.scanRange,
                        "Poll the polling addresses FIRST-LAST (all, 0-63, without a range) and list what answers")
        ->type_name("[FIRST-LAST]")
        ->expected(0, 1);
    connect->footer(footer(
        "Polls the address with command 0, checks that the device is this description's\n"
        "(its manufacturer and device type; otherwise names what answered), and shows\n"
        "its identity and status: the device status bits and the additional status\n"
        "with the description's texts. --scan polls each address of the range in turn,\n"
        "showing the address it is at, and lists every device that answers; an address\n"
        "without a device takes every try (about 2 s with the default --retries).\n" + std::string(kRecordedHelp)));
    // The option's count is used, not scanRange, because a bare --scan leaves the value empty and
    // still means scan.
    connect->callback([connect, &options] { options.scan = connect->get_option("--scan")->count() > 0; });
    commands.emplace_back(connect, connectCommand);

    auto* upload = app.add_subcommand("upload", "Read the whole device and write its configuration file");
    addLinkOptions(*upload, options);
    addHistoryOptions(*upload, options, HistoryUse::Reading);
    addMethodOptions(*upload, options);
    // One option, two meanings: a file without --all, a folder with it.
    upload->add_option("--out", options.outFile,
                       "The configuration file (default device-DEVICEID.json); with --all the folder for the files")
        ->type_name("FILE|DIR")
        ->check(kNotEmpty);
    auto* uploadAll = upload->add_flag("--all", options.all,
                                       "Upload every device that answers, each into DIR/TAG-DEVICEID.json");
    // The empty description keeps the range out of the help line. needs makes --jobs without --all
    // a parse error.
    upload->add_option("--jobs", options.jobs,
                       "With --all, upload at most N devices at a time (default: two for each line)")
        ->type_name("N")
        ->check(CLI::Range(1, 1000).description(""))
        ->needs(uploadAll);
    // With --all several devices are opened, so single-device choices and one transcript file do
    // not apply.
    uploadAll->excludes("--transcript")->excludes("--device-id")->excludes("--poll");
    upload->footer(footer(
        "Reads every device variable that applies to the device's configuration once,\n"
        "with the fewest transactions, then runs the post-read actions and reads what\n"
        "they leave stale. Shows a progress bar on a terminal (plain lines otherwise)\n"
        "and writes the configuration as JSON: identity, every value, the time and\n"
        "the link figures. The access code is never written. The file is written\n"
        "whole at the end: an upload that stops leaves no file and says how far it got.\n"
        "Values the device would not give (busy through every retry, an error response)\n"
        "are listed with the reason; the file is then marked incomplete (\"complete\":\n"
        "false) and the exit status is 1.\n"
        "With --all every device the search finds (each polling address of --addresses on\n"
        "a line) is uploaded into its own file in the folder --out names, two devices of\n"
        "each line at a time, so that no line waits for the host (--jobs N sets how many\n"
        "at a time): a line for each device when it is done (on a terminal with the\n"
        "devices at work redrawn below) and a summary. A device that fails is named\n"
        "with its reason and the others go on; the exit status is then 1. A device id\n"
        "or tag found twice is an error before anything is uploaded.\n" + std::string(kRecordedHelp)));
    commands.emplace_back(upload, uploadCommand);

    auto* read = app.add_subcommand("read", "Read variables from the device");
    // Required: read with no variable names is a parse error.
    read->add_option("VAR", options.arguments, "Variables to read")->required();
    addLinkOptions(*read, options);
    read->add_flag("--json", options.json, "Print the values as one JSON object");
    read->footer(footer(
        "Reads the variables, and first the device variables that decide whether they\n"
        "apply; a variable that does not apply shows as such.\n"));
    commands.emplace_back(read, readCommand);

    auto* write = app.add_subcommand("write", "Write variables to the device as a user's edits");
    // The values are kept in order, since write checks each against the values the earlier ones
    // leave.
    write->add_option("VAR=VALUE", options.arguments, "Variables and the values to write, in order")->required();
    addLinkOptions(*write, options);
    // Changing: per the help text, a history that cannot be used refuses the command unless
    // --no-history is given.
    addHistoryOptions(*write, options, HistoryUse::Changing);
    addMethodOptions(*write, options);
    write->footer(footer(
        "Checks every VAR=VALUE before it sends the first, against the device's values\n"
        "as the earlier ones leave them, and refuses (one line, exit 2, nothing sent) a\n"
        "variable that is read-only or does not apply, a locked device, and a value of\n"
        "the wrong kind, outside the limits or not among the entries. Then, one by one,\n"
        "runs the pre-edit actions, writes with the transaction that carries it, runs the\n"
        "post-edit and write actions, and reads back what the refresh relations mark\n"
        "stale. A device that refuses is named with its response code and the\n"
        "description's text (exit 1); a write that fails or is stopped says which writes\n"
        "the device confirmed, which got no reply, and whether it is left unlocked.\n"
        "VALUE: a text type takes it as written; an enumeration takes a number or an\n"
        "entry's description; otherwise as in --set.\n" + std::string(kChangesRecordedHelp)));
    commands.emplace_back(write, writeCommand);

    auto* download = app.add_subcommand("download", "Write a configuration file to the device");
    // expected(1) takes exactly one file. kNotEmpty refuses an empty name before "@N" or a path is
    // looked at.
    download->add_option("FILE", options.arguments, std::string("A configuration file of 'ddhost upload'") + kPastUpload)
        ->required()
        ->expected(1)
        ->check(kNotEmpty);
    addLinkOptions(*download, options);
    addHistoryOptions(*download, options, HistoryUse::Changing);
    addMethodOptions(*download, options);
    // The dry run shares the file checks of a real download but sends no write.
    download->add_flag("--dry-run", options.dryRun, "Check the file and list what would be written, in each side's unit; write nothing");
    download->footer(footer(
        "Reads the device, then runs the description's pre-download method (which\n"
        "unlocks the device and brings it to the configured operating mode), writes\n"
        "only the variables that differ, each after the variables it depends on, and\n"
        "runs the post-download method, which locks the device as it was, also when\n"
        "the download stops. Before anything changes the device, the file's values are\n"
        "checked (type and size; limits and entries, under the file's configuration, of\n"
        "those that differ); a refusal is one line, exit 2. --dry-run makes the same\n"
        "checks. A download that fails or is stopped says which writes the device\n"
        "confirmed, which got no reply, and whether the device is left unlocked.\n" + std::string(kChangesRecordedHelp)));
    commands.emplace_back(download, downloadCommand);

    auto* diff = app.add_subcommand("diff", "Compare a configuration file with another or with the device");
    // Each file its own positional, so that the help names both.
    diff->add_option("FILE", options.firstFile, std::string("A configuration file of 'ddhost upload'") + kPastUpload)
        ->required()
        ->check(kNotEmpty);
    // The option pointer is kept so the callback can tell whether FILE2 was given.
    auto* second = diff->add_option("FILE2", options.secondFile,
                                    std::string("Another configuration file to compare FILE with, in place of the device") +
                                        kPastUpload)
                       ->check(kNotEmpty);
    addLinkOptions(*diff, options);
    addHistoryOptions(*diff, options, HistoryUse::None);
    // Built without footer, because diff's exit statuses differ from the other commands'.
    diff->footer(std::string(
                     "Lists every variable whose value differs, with its label, the values in their\n"
                     "display formats and units, in the --lang language. Measured values (the\n"
                     "dynamic variables) change with every reading and are not compared. With one\n"
                     "FILE the other side is the device, uploaded now.\n\n") +
                 kDeviceHelp +
                 "\nExit status: 0 no differences, 1 differences (or the device failed), 2 bad input.");
    // arguments always starts with FILE. FILE2 is added only when given, so one argument tells
    // diffCommand to compare with the device. A --device given together with FILE2 is refused
    // after parsing.
    diff->callback([diff, second, &options] {
        options.arguments = {options.firstFile};
        if (second->count() == 0) return;
        if (diff->get_option("--device")->count() > 0)
            throw CLI::ValidationError("diff compares FILE with FILE2 or with --device, not with both");
        options.arguments.push_back(options.secondFile);
    });
    commands.emplace_back(diff, diffCommand);

    auto* monitor = app.add_subcommand("monitor", "Watch the measured values and the status");
    addLinkOptions(*monitor, options);
    monitor->add_option("--count", options.count, "Take N samples, one a line, then end")->type_name("N");
    // intervalGiven records an explicit --interval, so a given value can be told apart from the
    // captured default.
    monitor->add_option("--interval", options.interval,
                        "Seconds between samples (with --all: between rounds, none by default)")
        ->capture_default_str()
        ->each([&options](const std::string&) { options.intervalGiven = true; });
    monitor->add_flag("--json", options.json, "Print each sample as one JSON object a line");
    monitor->add_flag("--burst", options.burst,
                      "Turn the device's burst mode on and show the values of its burst frames "
                      "instead of asking for them; burst mode goes off at the end");
    // --all watches many devices at once, one line each, so burst mode, JSON lines and
    // single-device choices are excluded.
    monitor->add_flag("--all", options.all,
                      "Watch the primary value and the status of every device that answers, one line each")
        ->excludes("--burst")
        ->excludes("--json")
        ->excludes("--device-id")
        ->excludes("--poll");
    monitor->footer(footer(
        "Reads the dynamic variables (the primary and secondary values, the loop\n"
        "current, the measured values) and the status anew for every sample. On a\n"
        "terminal without --count the screen is redrawn until Ctrl-C. A sample the\n"
        "device does not answer shows as missing, and the next one asks again.\n"
        "\n"
        "With --burst the device publishes the reply of its burst command (the one\n"
        "carrying the most of these values) by itself; each sample is the next burst\n"
        "frame once the sample is due, missing where none comes within 3 s. Burst\n"
        "mode is turned off at the end: count reached, Ctrl-C or an error.\n"
        "\n"
        "With --all every device the search finds (each polling address of --addresses\n"
        "on a line) gets one line: its primary value and its status, read anew in rounds\n"
        "as fast as the lines allow (lines in parallel); --count N rounds, each line\n"
        "starting with the time; on a terminal without --count the screen is redrawn.\n"));
    // A given --count below 1 is refused. An absent --count leaves 0, which means no end.
    monitor->callback([monitor, &options] {
        // Without --count the count is 0 and the monitor runs until Ctrl-C.
        if (monitor->get_option("--count")->count() > 0 && options.count < 1)
            throw CLI::ValidationError("--count takes a number of samples from 1");
    });
    commands.emplace_back(monitor, monitorCommand);
    return commands;
}

// The menu reads --from files and uses options.device, not the live device of the other commands.
// Its history use is None.
void addMenuDeviceOptions(CLI::App& menu, Options& options) {
    menu.add_option("--from", options.from,
                    std::string("Show the values of a configuration file of 'ddhost upload'") + kPastUpload)
        ->type_name("FILE")
        ->check(kNotEmpty);
    addDeviceOptions(menu, options.device);
    addChoiceOptions(menu, options);
    addHistoryOptions(menu, options, HistoryUse::None);
}

} // namespace ddhost
