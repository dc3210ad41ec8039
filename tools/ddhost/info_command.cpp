/*
 * Prints what the device description's kernel information says (names, version, server, help file,
 * icon sizes and the standard menu entries) as aligned text or as JSON. Where an icons folder is
 * given, both icons are written as .ico files first, so a failure to create the folder or write
 * them throws before anything is printed. The final "Wrote" line appears only in the text form.
 */
#include <filesystem>
#include <iomanip>

#include "tools/ddhost/commands.h"
#include "tools/ddhost/icon_file.h"
#include "tools/ddhost/output_file.h"
#include "workbench/export.h"
#include "workbench/input_text.h"
#include "workbench/server_connection.h"

namespace ddhost {

namespace {

// A 32 by 32 picture at 24 bits gives "32x32, 24-bit".
std::string iconSize(const host::Picture& p) {
    return std::to_string(p.width) + "x" + std::to_string(p.height) + ", " +
           std::to_string(p.bitsPerPixel()) + "-bit";
}

} // namespace

int infoCommand(const Options& options, std::ostream& out) {
    const auto server = wb::connectKernelInformation();
    const auto& info = *server;
    const auto manufacturerIcon = info.ManufacturerIcon();
    const auto deviceIcon = info.DeviceIcon();

    // create_directories reports no error for a folder that already exists; both icon files are
    // handed to writeAllOrNone in one call.
    if (!options.iconsFolder.empty()) {
        const std::filesystem::path folder(options.iconsFolder);
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error) throw OutputError("cannot create " + wb::inQuotes(folder.string()) + ": " + error.message());
        writeAllOrNone({{folder / "manufacturer.ico", iconFile(*manufacturerIcon)},
                        {folder / "device.ico", iconFile(*deviceIcon)}});
    }

    // The JSON form starts from wb::serverJson() and only adds the server path and icon sizes,
    // then returns before the text lines.
    if (options.json) {
        auto json = wb::serverJson();
        json["server_path"] = info.ServerPath();
        json["icons"] = {{"manufacturer", iconSize(*manufacturerIcon)}, {"device", iconSize(*deviceIcon)}};
        out << json.dump(2) << "\n";
        return 0;
    }

    // Keys are left-aligned in an 18-column field so the values line up.
    auto line = [&](const char* key, const std::string& value) {
        out << std::left << std::setw(18) << key << value << "\n";
    };
    line("Device", info.DeviceName());
    line("Description", info.DeviceDescription());
    line("Manufacturer", info.ManufacturerName());
    // The quotes make an empty or space-padded version visible.
    line("Version", "\"" + info.GetLocalVersion() + "\"");
    line("Server", info.ServerName());
    line("Loaded from", info.ServerPath());
    line("Help file", info.ExternalHelpFile().empty() ? "(none)" : info.ExternalHelpFile());
    line("Icons", "manufacturer " + iconSize(*manufacturerIcon) + "; device " + iconSize(*deviceIcon));
    out << "Standard menus\n";
    // Entries 0 through 13, fourteen rows, ids right-aligned in two columns; an empty entry shows
    // as "-".
    for (std::int32_t id = 0; id <= 13; ++id) {
        const auto menu = info.StdMenuEntry(id);
        out << "  " << std::right << std::setw(2) << id << "  " << (menu.empty() ? "-" : menu) << "\n";
    }
    if (!options.iconsFolder.empty()) {
        const std::filesystem::path folder(options.iconsFolder);
        out << "Wrote " << (folder / "manufacturer.ico").string() << " and "
            << (folder / "device.ico").string() << "\n";
    }
    return 0;
}

} // namespace ddhost
