/*
 * Answers the host's questions about the server from the identity constants, the icon resources
 * and the folder the server was loaded from. Standard menu ids map to menu names through a fixed
 * table, and no extended menu entries are offered.
 */
#include "server/kernel_information.h"

#include <array>
#include <string_view>

#include "resources/icons.h"
#include "resources/identity.h"
#include "server/server_location.h"

namespace dd {

namespace {

// The menus behind the host's standard menu entries, by menu id.
constexpr std::array<std::string_view, 13> kStdMenuEntries = {
    "",                          // 0
    "UploadMenuDTM",             // 1
    "menu_Print_Offline",        // 2
    "menu_Print_Online",         // 3
    "__DDC__process_variables",  // 4
    "__DDC__process_variables",  // 5
    "__DDC__status_display",     // 6
    "", "", "", "",              // 7 to 10
    "menu_Simulation",           // 11
    "__DDC__connection_menu",    // 12
};

} // namespace

std::string KernelInformation::DeviceDescription() const {
    return std::string(identity::kDeviceDescription);
}

// A new picture is loaded from the icon group on every call.
host::Ptr<host::Picture> KernelInformation::DeviceIcon() const {
    return std::make_shared<host::Picture>(loadIcon(identity::kDeviceIconGroup));
}

std::string KernelInformation::DeviceName() const { return std::string(identity::kDeviceName); }

std::string KernelInformation::ExternalHelpFile() const {
    // An empty help name gives an empty string instead of a bare folder path.
    if (identity::kExternalHelpFileName.empty()) return {};
    return ServerPath() + "\\" + std::string(identity::kExternalHelpFileName);
}

// Offers no extended menu entries; GetExtMenuDescription leaves its output parameters untouched.
std::int32_t KernelInformation::ExtMenuEntry(std::int32_t) const { return 0; }

void KernelInformation::GetExtMenuDescription(std::int32_t, std::int32_t&, std::string&,
                                              std::string&) const {}

std::string KernelInformation::GetLocalVersion() const {
    return std::string(identity::kLocalVersion);
}

host::Ptr<host::Picture> KernelInformation::ManufacturerIcon() const {
    return std::make_shared<host::Picture>(loadIcon(identity::kManufacturerIconGroup));
}

std::string KernelInformation::ManufacturerName() const {
    return std::string(identity::kManufacturerName);
}

std::string KernelInformation::ServerName() const {
    return std::string(identity::kServerFileName);
}

std::string KernelInformation::ServerPath() const { return serverFolder(); }

std::string KernelInformation::StdMenuEntry(std::int32_t MenuId) const {
    // Ids outside 0 to 12 give an empty string, like the table's empty slots. For example, 5 gives
    // the same menu as 4, and 8 gives an empty string.
    if (MenuId < 0 || MenuId >= static_cast<std::int32_t>(kStdMenuEntries.size())) return {};
    return std::string(kStdMenuEntries[static_cast<std::size_t>(MenuId)]);
}

} // namespace dd
