#include "tools/ddhost/cli.h"

#include <algorithm>
#include <stdexcept>

#include <CLI/CLI.hpp>

#include "common/access_codes.h"
#include "host/error.h"
#include "tools/ddhost/commands.h"

namespace ddhost {

namespace {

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
