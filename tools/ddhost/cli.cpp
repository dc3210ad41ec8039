#include "tools/ddhost/cli.h"

#include <algorithm>
#include <iostream>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <CLI/CLI.hpp>

#include "common/access_codes.h"
#include "host/error.h"
#include "tools/ddhost/commands.h"

namespace ddhost {

namespace {

// Whether a person types the input: Windows counts every character device,
// the null device too, as a terminal, so there the console decides.
bool inputIsTerminal() {
#ifdef _WIN32
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
#else
    return isatty(STDIN_FILENO) != 0;
#endif
}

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
    "Without --script, at a terminal, the dialogs are asked there in the --lang\n"
    "language: type a value, or the number of a list choice; an empty line or\n"
    "end of input (Ctrl-D) cancels; Enter confirms a message. A delay shows its\n"
    "message and waits. No device is connected: every send finds none\n"
    "(LastCommandResult -3). When standard input is not a terminal every dialog\n"
    "is cancelled, so a run never waits for input.\n"
    "\n"
    "Assignments stay pending until the method saves them. All masks start at 0:\n"
    "no failed send requests an abort until the method masks its condition on.\n";

void addServiceOptions(CLI::App& command, Options& options) {
    command.add_option("--script", options.script,
                       "JSON file with the user's answers and the device's replies")
        ->type_name("FILE");
    command.add_option("--transcript", options.transcript,
                       "Write every call of the builtins service to FILE, one JSON array a line")
        ->type_name("FILE");
    command.add_option("--lang", options.language, "Language of dialogs: en, fr, de, kt, it")
        ->capture_default_str();
}

} // namespace

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CLI::App app{"ddhost: a device-management host for the Solvanta M DO / MXT 5y7 transmitter's "
                 "device description",
                 "ddhost"};
    app.require_subcommand(0, 1);
    Options options;

    auto* info = app.add_subcommand("info", "Identity answers of the server");
    info->add_flag("--json", options.json, "Print JSON");
    info->add_option("--icons", options.iconsFolder, "Write the two icons as .ico files into DIR");

    auto* items = app.add_subcommand("items", "Declared items, in declaration order");
    items->add_option("KIND", options.kind,
                      "variables, commands, menus, methods, arrays, collections or relations");

    auto* show = app.add_subcommand("show", "The evaluated attributes of one item");
    show->add_option("NAME", options.name, "Item name")->required();
    addStateOptions(*show, options, true);
    show->add_flag("--json", options.json, "Print JSON");
    show->add_option("--lang", options.language, "Language of texts: en, fr, de, kt, it")
        ->capture_default_str();

    auto* menu = app.add_subcommand("menu", "A menu tree with labels and current values");
    menu->add_option("MENU", options.name, "Menu name")->capture_default_str();
    addStateOptions(*menu, options, true);
    menu->add_option("--lang", options.language, "Language of texts: en, fr, de, kt, it")
        ->capture_default_str();
    menu->footer("Default menu: root_menu. Values show where the menu shows them; [read-only] marks "
                 "what cannot be edited from the menu; methods end in '...'.");

    auto* exportCmd = app.add_subcommand("export", "The whole evaluated description as JSON");
    addStateOptions(*exportCmd, options, true);

    auto* calls = app.add_subcommand(
        "calls", "The host calls that one operation makes, one JSON array a line");
    calls->add_option("OPERATION", options.operation,
                      "A data-model operation: ComputeVarAttrs, InitCommands, ...")
        ->required();
    calls->add_option("NAME", options.name, "Item name (not for the Init operations)");
    addStateOptions(*calls, options, true);

    auto* runCmd = app.add_subcommand("run", "Run a method as a host would: scripted, at the terminal or with every dialog cancelled");
    runCmd->add_option("METHOD", options.name, "Method name")->required();
    addStateOptions(*runCmd, options, false);
    addServiceOptions(*runCmd, options);
    runCmd->footer(std::string("Dialog texts are printed as the method shows them.\n\n") + kServiceHelp +
                   "\n"
                   "Exit status: 0 the method ran to its end, 3 it ended through its abort\n"
                   "methods, 2 bad input (unknown method, unreadable or malformed script).");

    auto* edit = app.add_subcommand("edit", "Edit a variable as a host does around a user's entry");
    edit->add_option("VAR=VALUE", options.assignment, "The variable and the value the user enters")
        ->required();
    addStateOptions(*edit, options, false);
    addServiceOptions(*edit, options);
    edit->footer(std::string(
                     "Evaluates the variable under the current values (--set) and refuses the\n"
                     "edit when it is read-only or does not apply (one line on standard error,\n"
                     "exit 2). Otherwise runs the methods of its pre-edit actions, gives it the\n"
                     "value in the host's store, runs its post-edit actions and lists the\n"
                     "variables left stale: the refreshed items of every refresh relation whose\n"
                     "triggers include the variable, in order, each once. Nothing is written to a\n"
                     "device. When a pre-edit action aborts the variable keeps its value.\n"
                     "VALUE reads as in --set.\n\n") +
                 kServiceHelp +
                 "\n"
                 "Exit status: 0 done, 3 an action ended through its abort methods, 2 bad\n"
                 "input or an edit refused.");

    try {
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        const int status = app.exit(e, out, err);
        return status == 0 ? 0 : 2;
    }

    try {
        dd::accessCodes(); // settings are checked before anything runs
    } catch (const std::invalid_argument& e) {
        err << "ddhost: " << e.what() << "\n";
        return 2;
    }

    try {
        if (info->parsed()) return infoCommand(options, out);
        if (items->parsed()) return itemsCommand(options, out);
        if (show->parsed()) return showCommand(options, out);
        if (menu->parsed()) return menuCommand(options, out);
        if (exportCmd->parsed()) return exportCommand(options, out);
        if (calls->parsed()) return callsCommand(options, out);
        // Dialogs are asked only of a person at the terminal.
        if (&out == &std::cout && inputIsTerminal()) options.terminal = &std::cin;
        if (runCmd->parsed()) return runCommand(options, out);
        if (edit->parsed()) return editCommand(options, out);
        return overviewCommand(out);
    } catch (const wb::UsageError& e) {
        err << "ddhost: " << e.what() << "\n";
        return 2;
    } catch (const host::Error& e) {
        err << "ddhost: " << e.source() << ": " << e.description() << "\n";
        return 1;
    }
}

} // namespace ddhost
