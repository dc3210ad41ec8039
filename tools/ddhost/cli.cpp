/*
 * Builds the ddhost command line with CLI11, one subcommand per task, and parses the arguments
 * into a shared Options record. It then hands that record to the command function of the
 * subcommand given. Before any command runs, it checks the access-code settings and the language.
 * Afterwards it turns each std::exception into one line on the error stream and an exit status: 2
 * for bad input, 1 for a failure of the host or of output, and 130 for an interrupted session;
 * otherwise the command's own status is returned. Device and platform subcommands come from their
 * own modules and are dispatched from one list after the fixed ones.
 */
#include "tools/ddhost/cli.h"

#include <algorithm>
#include <exception>
#include <iostream>
#include <optional>
#include <stdexcept>

#include <unistd.h>

#include <CLI/CLI.hpp>

#include "common/access_codes.h"
#include "host/error.h"
#include "sim/faults.h"
#include "tools/ddhost/commands.h"
#include "tools/ddhost/connection.h"
#include "tools/ddhost/device_cli.h"
#include "tools/ddhost/history.h"
#include "tools/ddhost/platform_commands.h"
#include "tools/ddhost/option_checks.h"
#include "tools/ddhost/output_file.h"
#include "workbench/language.h"
#include "workbench/device_work/session.h"
#include "workbench/input_text.h"

namespace ddhost {

namespace {

// The parser's message as one line, with the arguments it quotes shortened.
std::string parseErrorLine(const std::string& message, const std::vector<std::string>& args) {
    // The message is rendered whole. Each argument whose shortened form differs is then replaced
    // by that form wherever its whole form appears.
    std::string line = wb::shown(message, std::string::npos);
    for (const auto& arg : args) {
        const std::string whole = wb::shown(arg, std::string::npos);
        const std::string shortened = wb::shown(arg);
        if (whole == shortened) continue;
        // Each search starts after the text just inserted, so a replacement is never searched
        // again.
        for (auto at = line.find(whole); at != std::string::npos; at = line.find(whole, at + shortened.size()))
            line.replace(at, whole.size(), shortened);
    }
    return line;
}

// withWithout is false only for edit, which takes --set but no --without.
void addStateOptions(CLI::App& command, Options& options, bool withWithout) {
    command.add_option("--set", options.sets,
                       "Give a variable its current value before evaluation: VAR=VALUE "
                       "(VAR= is the empty value)");
    if (withWithout)
        command.add_option("--without", options.withouts,
                           "Act as if an array element or collection member were missing "
                           "(dynamic_variables:1, meas_var:SENSOR_UNITS) or had another kind "
                           "(meas_var:DIGITAL_UNITS=9)");
}

// The help shared by run and edit: how the service answers.
constexpr const char* kServiceHelp =
    "Script format: {\"answers\": [...], \"replies\": [...]}\n"
    "  answers, taken in order by the dialogs:\n"
    "    {\"value\": 37}    an entry (GetLocalVariableValue, GetDeviceVariableValue)\n"
    "    {\"choice\": 1}    a SelectFromList, counted from 0\n"
    "    {\"ok\": true}     an Acknowledge or DelayWithMessage\n"
    "    {\"cancel\": true} cancels any dialog\n"
    "  When the answers are used up every further dialog is cancelled; a cancelled\n"
    "  dialog requests an abort.\n"
    "  replies, taken in order by the sends:\n"
    "    {\"rc\": 0, \"status\": 0, \"values\": {\"manu_mode_cached\": 1}}\n"
    "        response code and device status bytes, values the reply carries\n"
    "    {\"silent\": true} the device does not answer (LastCommandResult -3)\n"
    "  When the replies are used up every send is answered with response code 0,\n"
    "  status 0 and no values.\n"
    "\n"
    "Without --script no device is connected, wherever standard input comes\n"
    "from: every send finds none (LastCommandResult -3). At a terminal the\n"
    "dialogs are asked there in the --lang language: type a value, or the\n"
    "number of a list choice (counted from 0, as in a script); an empty line or\n"
    "end of input (Ctrl-D) cancels;\n"
    "Enter confirms a message. A delay shows its message and waits. When\n"
    "standard input is not a terminal every dialog is cancelled, so a run never\n"
    "waits for input.\n"
    "\n"
    "With --device the device answers the sends (the script's replies are not\n"
    "used; its answers still answer the dialogs): a request carries the values\n"
    "the method assigned, the reply's values go to the host's store, and a device\n"
    "that gives no answer after the retries makes LastCommandResult -3. Without\n"
    "--device and without replies in a script, at a terminal, every send finds\n"
    "no device (-3).\n"
    "\n"
    "Assignments stay pending until the method saves them. All masks start at 0:\n"
    "no failed send requests an abort until the method masks its condition on.\n";

// kNotEmpty refuses an empty path at parse time, which gives exit status 2.
void addScriptOption(CLI::App& command, Options& options) {
    command.add_option("--script", options.script, "JSON file with the user's answers and the device's replies")
        ->type_name("FILE")
        ->check(kNotEmpty);
}

// run and edit share these options: script, transcript, dialog language and device options.
void addServiceOptions(CLI::App& command, Options& options) {
    addScriptOption(command, options);
    command.add_option("--transcript", options.transcript,
                       "Write every call of the builtins service to FILE, one JSON array a line, "
                       "whole when the run ends (access codes show as ***)")
        ->type_name("FILE")
        ->check(kNotEmpty);
    command.add_option("--lang", options.language, "Language of dialogs: " + wb::languageList())
        ->capture_default_str();
    addDeviceOptions(command, options.device);
}

} // namespace

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CLI::App app{"ddhost: a device-management host for the Solvanta M DO / MXT 5y7 transmitter's "
                 "device description",
                 "ddhost"};
    // Allows at most one subcommand; with none, the overview is printed.
    app.require_subcommand(0, 1);
    Options options;

    auto* info = app.add_subcommand("info", "Identity answers of the server");
    info->add_flag("--json", options.json, "Print JSON");
    info->add_option("--icons", options.iconsFolder, "Write the two icons as .ico files into DIR (both or neither)")
        ->type_name("DIR")
        ->check(kNotEmpty);

    auto* items = app.add_subcommand("items", "Declared items, in declaration order");
    items->add_option("KIND", options.kind,
                      "variables, commands, menus, methods, arrays, collections or relations")
        ->check(kNotEmpty);

    auto* show = app.add_subcommand("show", "The evaluated attributes of one item");
    show->add_option("NAME", options.name, "Item name")->required()->check(kNotEmpty);
    addStateOptions(*show, options, true);
    show->add_flag("--json", options.json, "Print JSON");
    show->add_option("--lang", options.language, "Language of texts: " + wb::languageList())
        ->capture_default_str();

    auto* menu = app.add_subcommand("menu", "A menu tree with labels and current values");
    menu->add_option("MENU", options.name, "Menu name")->capture_default_str()->check(kNotEmpty);
    addStateOptions(*menu, options, true);
    menu->add_option("--lang", options.language, "Language of texts: " + wb::languageList())
        ->capture_default_str();
    addMenuDeviceOptions(*menu, options);
    menu->footer("Default menu: root_menu. Values show where the menu shows them; [read-only] marks "
                 "what cannot be edited from the menu; methods end in '...'. With --from the values are "
                 "a configuration file's, with --device the device's, uploaded first; --set then gives "
                 "values over them.");

    auto* exportCmd = app.add_subcommand("export", "The whole evaluated description as JSON");
    addStateOptions(*exportCmd, options, true);

    auto* calls = app.add_subcommand(
        "calls", "The host calls that one operation makes, one JSON array a line");
    calls->add_option("OPERATION", options.operation,
                      "A data-model operation: ComputeVarAttrs, InitCommands, ...")
        ->required()
        ->check(kNotEmpty);
    // Optional, because the Init operations take no item.
    calls->add_option("NAME", options.name, "Item name (not for the Init operations)")->check(kNotEmpty);
    addStateOptions(*calls, options, true);
    addScriptOption(*calls, options);
    calls->footer("ExecuteMethodBody runs the method with the scripted builtins service: --script\n"
                  "answers its dialogs and sends as in 'ddhost run' (without one every dialog is\n"
                  "cancelled); the service's calls are among those printed.");

    auto* runCmd = app.add_subcommand("run", "Run a method as a host would: scripted, at the terminal or with every dialog cancelled");
    runCmd->add_option("METHOD", options.name, "Method name")->required()->check(kNotEmpty);
    addStateOptions(*runCmd, options, true);
    addServiceOptions(*runCmd, options);
    addHistoryOptions(*runCmd, options, HistoryUse::Changing);
    runCmd->footer(std::string("Dialog texts are printed as the method shows them, then the messages the\n"
                               "server wrote to the trace sink, each as 'trace: MESSAGE'.\n\n") +
                   kServiceHelp +
                   "\n"
                   "Exit status: 0 the method ran to its end, 3 it ended through its abort\n"
                   "methods, 2 bad input (unknown method, unreadable or malformed script,\n"
                   "a transcript path that is the script), 1 a failure of the host or a\n"
                   "transcript that cannot be written (a folder, a missing or read-only\n"
                   "folder: found before the method runs; a full disk: at the end).");

    auto* edit = app.add_subcommand("edit", "Edit a variable as a host does around a user's entry");
    edit->add_option("VAR=VALUE", options.assignment, "The variable and the value the user enters")
        ->required();
    addStateOptions(*edit, options, false);
    addServiceOptions(*edit, options);
    edit->footer(std::string(
                     "Evaluates the variable under the current values (--set) and refuses the\n"
                     "edit when it is read-only or does not apply (one line on standard error,\n"
                     "exit 2). Otherwise runs the methods of its pre-edit actions, gives it the\n"
                     "value in the host's store and runs its post-edit actions. Then prints the\n"
                     "value the variable holds (with the value entered where an action changed\n"
                     "it; an access code shows as ***) and lists the variables left stale: the\n"
                     "refreshed items of every refresh relation whose triggers include the\n"
                     "variable, in order, each once. Nothing is written to a device. When a\n"
                     "pre-edit action aborts the variable keeps its value.\n"
                     "VALUE reads as in --set.\n\n") +
                 kServiceHelp +
                 "\n"
                 "Exit status: 0 done, 3 an action ended through its abort methods, 2 bad\n"
                 "input or an edit refused, 1 a transcript that cannot be written.");

    auto* sim = app.add_subcommand(
        "sim", "Serve simulated transmitters on a pseudo-terminal or over HART-IP, or reset the default one");
    auto* pty = sim->add_flag("--pty", options.pty, "Serve on a new pseudo-terminal and print its path");
    auto* reset = sim->add_flag("--reset", options.reset,
                                "Bring the default transmitter (--device sim) back to the factory's state");
    // --pty and --reset exclude each other, and --hart-ip excludes both; the callback below
    // requires one of the three.
    pty->excludes(reset);
    auto* hartIp = sim->add_flag("--hart-ip", options.hartIp,
                                 "Serve transmitters behind a simulated I/O system over HART-IP and print the "
                                 "address it listens on");
    hartIp->excludes(pty)->excludes(reset);
    // --listen, --tcp and --sessions need --hart-ip and are refused without it.
    sim->add_option("--listen", options.listen, "HART-IP: the address and port to listen on, HOST[:PORT]")
        ->type_name("HOST:PORT")
        ->capture_default_str()
        ->check(kNotEmpty)
        ->needs(hartIp);
    sim->add_flag("--tcp", options.tcp, "HART-IP over TCP rather than UDP")->needs(hartIp);
    sim->add_option("--sessions", options.sessions, "HART-IP: the most sessions open at once")
        ->type_name("N")
        ->capture_default_str()
        ->check(CLI::Range(std::size_t{1}, std::size_t{64}).description(""))
        ->needs(hartIp);
    sim->add_flag("--trace-frames", options.device.traceFrames,
                  "Print every frame heard and sent, in hex with its decoded header, on standard error; "
                  "the access code's bytes show as **")
        ->needs(pty);
    sim->add_option("--state", options.deviceFile,
                    "Device file: the transmitter starts from it where it exists and writes its state "
                    "into it when it stops; it is locked while the transmitter serves. With --devices a "
                    "folder holding one such file per device, device-K.json")
        ->type_name("FILE|DIR")
        ->check(kNotEmpty)
        ->excludes(reset);
    sim->add_option("--pace", options.pace,
                    "Bit rate the replies go out at, a character of 11 bits at a time; 0 answers at once")
        ->type_name("BAUD")
        ->capture_default_str()
        ->check(CLI::Range(0u, 115200u).description(""))
        ->excludes(reset);
    sim->add_option("--devices", options.devices,
                    "Serve N transmitters on one line in multidrop, at polling addresses 1 to N, tagged DO 1 to "
                    "DO N, each with its own device id (1 to 15 on a pseudo-terminal)")
        ->type_name("N")
        ->check(CLI::Range(std::size_t{1}, std::size_t{1000}).description(""))
        ->excludes(reset);
    sim->add_option("--faults", options.faults, std::string("Faults to inject: ") + std::string(sim::kFaultSpecSyntax))
        ->type_name("SPEC")
        ->check(kNotEmpty)
        ->excludes(reset);
    // Runs after sim's options are parsed; a sim with no mode flag is a validation error, so exit
    // status 2.
    sim->callback([pty, reset, hartIp] {
        if (pty->count() == 0 && reset->count() == 0 && hartIp->count() == 0)
            throw CLI::ValidationError("sim needs --pty, --hart-ip or --reset");
    });
    sim->footer("The first line of output is the path of the pseudo-terminal; another ddhost talks to\n"
                "the transmitter with --device pty:PATH. It serves until interrupted (Ctrl-C, SIGTERM or\n"
                "SIGHUP), then writes the device file. At a pace, a pause of more than a character time\n"
                "inside a request ends it; at --pace 0 a pause of 100 ms does.\n"
                "The device file keeps whether the device is unlocked, never its access code; while one\n"
                "simulator serves it, another on the same file is refused.\n"
                "The transmitter starts with the factory's configuration, takes the access codes from\n"
                "DD_UNLOCK_CODE and DD_LOCK_CODE as the host does, and after a reset stays silent for\n"
                "5 seconds.\n"
                "With --devices N the line carries N transmitters in multidrop (loop current fixed\n"
                "at 4 mA) at polling addresses 1 to N: transmitter K is tagged DO K, has the device\n"
                "id 662315 + K and keeps its state in DIR/device-K.json with --state DIR.\n"
                "Faults apply to each of them. The devices share the line: one conversation at a time.\n\n"
                "--hart-ip serves N transmitters (--devices, 1 by default, up to 1000) behind a\n"
                "simulated I/O system on a HART-IP socket (UDP; TCP with --tcp), first printing where\n"
                "it listens (\"udp 127.0.0.1:5094\"; port 0 takes a free one). The I/O system answers\n"
                "command 0, 74 and 84 itself (in frames or direct PDUs) and passes each long frame to\n"
                "the transmitter of its address; the burst frames of a transmitter in burst mode go to\n"
                "every session. Its lines carry 15 transmitters each: transmitter K sits on line (K-1)/15+1\n"
                "at polling address (K-1)%15+1. Requests on one line take turns, each taking the time\n"
                "the line takes at --pace; lines work side by side. A transmitter comes to life on its\n"
                "first request; --state DIR keeps the files of those that did (the folder is locked\n"
                "while it serves). A session left idle past its inactivity close timer is closed.\n"
                "When it stops it prints the line that was busy longest and its line time.\n\n"
                "--reset brings the default transmitter, the one device commands talk to without\n"
                "--device, back to the factory's state. Its state lasts from one command to the\n"
                "next in $XDG_STATE_HOME/ddhost/sim-device.json (~/.local/state/ddhost without\n"
                "XDG_STATE_HOME).");

    // Device and platform commands are merged into one list, so dispatch walks a single list.
    auto deviceCommands = addDeviceCommands(app, options);
    for (auto& command : addPlatformCommands(app, options)) deviceCommands.push_back(command);

    try {
        // CLI11's parse of a vector takes the arguments last first, so a reversed copy is parsed;
        // args stays in order for parseErrorLine.
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        // A ParseError with exit code 0 is a help request; app.exit prints the help and returns
        // that code.
        if (e.get_exit_code() == 0) return app.exit(e, out, err); // --help
        err << "ddhost: " << parseErrorLine(e.what(), args) << "\n";
        return 2;
    }

    try {
        // Runs before any subcommand, so a malformed code setting fails with status 2 even for
        // commands that never use codes.
        dd::accessCodes(); // settings are checked before anything runs
    } catch (const std::invalid_argument& e) {
        err << "ddhost: " << e.what() << "\n";
        return 2;
    }

    // Commands write frame traces and other diagnostics to the error stream through this pointer.
    options.diagnostics = &err;
    const auto command = [&] {
        // Checked for every subcommand, including those without --lang; those keep the default
        // "en", which passes.
        if (!wb::isLanguage(options.language))
            throw wb::UsageError("unknown language " + wb::inQuotes(options.language) +
                                 ": use one of " + wb::languageList());
        // The commands up to calls are dispatched before any terminal input exists, so they never
        // ask a person anything.
        if (info->parsed()) return infoCommand(options, out);
        if (items->parsed()) return itemsCommand(options, out);
        if (show->parsed()) return showCommand(options, out);
        if (menu->parsed()) return menuCommand(options, out);
        if (exportCmd->parsed()) return exportCommand(options, out);
        if (calls->parsed()) return callsCommand(options, out);
        // Dialogs are asked only of a person at the terminal.
        std::optional<TerminalInput> terminal;
        // Input is read only when the output is the real standard output and standard input is a
        // terminal, so callers passing their own stream never block on input. The optional lives
        // until the lambda returns, so options.terminal stays valid for the whole command.
        if (&out == &std::cout && isatty(STDIN_FILENO)) options.terminal = &terminal.emplace(STDIN_FILENO);
        if (runCmd->parsed()) return runCommand(options, out);
        if (edit->parsed()) return editCommand(options, out);
        if (sim->parsed()) return simCommand(options, out, err);
        // Set only for the device commands below, whose progress bars and redrawn screens need a
        // terminal on standard output.
        options.outputIsTerminal = &out == &std::cout && isatty(STDOUT_FILENO);
        for (const auto& [subcommand, function] : deviceCommands)
            if (subcommand->parsed()) return function(options, out);
        // Reached when no subcommand was given.
        return overviewCommand(out);
    };
    // Messages are one line each, whatever the input they quote holds.
    const auto fail = [&](int status, const std::string& message) {
        // The untruncated rendering keeps the whole message.
        err << "ddhost: " << wb::shown(message, std::string::npos) << "\n";
        return status;
    };
    // Rethrows the exception to choose a handler by type. Handlers are tried in order, so only an
    // exception matching none of the first four reaches the std::exception clause.
    const auto failed = [&](const std::exception_ptr& failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const wb::UsageError& e) {
            return fail(2, e.what());
        } catch (const wb::SessionStopped& e) {
            // 130 is the usual status of a process ended by Ctrl-C (128 plus SIGINT's 2).
            return fail(e.interrupted() ? 130 : 1, e.what());
        } catch (const host::Error& e) {
            // A host error names its source before its description.
            return fail(1, e.source() + ": " + e.description());
        } catch (const OutputError& e) {
            return fail(1, e.what());
        } catch (const std::exception& e) { // a fault of ours: still one line, never an abort
            return fail(1, std::string("internal error: ") + e.what());
        }
    };
    try {
        const int status = command();
        // Output that fails only at flush, such as to a closed pipe or a full disk, still gives
        // status 1 rather than the command's status.
        if (!out.flush()) return fail(1, "cannot write the output");
        return status;
    } catch (const DeviceLeft& e) {
        out.flush();
        const int status = failed(e.cause());
        // Each extra line is also rendered as one line.
        for (const auto& line : e.lines()) err << wb::shown(line, std::string::npos) << "\n";
        return status;
    } catch (const std::exception&) {
        // Any other std::exception goes through the same mapping.
        return failed(std::current_exception());
    }
}

} // namespace ddhost
