#pragma once

// The server's identity. The values are macros so that the resource script of
// the Windows build takes them from here too.

#define DD_LIBRARY_NAME "DDCKQM_H5AC30204"
#define DD_SERVER_FILE_NAME "DDCKQM_H5AC30204.dll"
#define DD_MANUFACTURER_NAME "Marvik+Tolsen"
#define DD_DEVICE_NAME "Solvanta M DO / MXT 5y7 / V2.40"

// String table; nothing in the server reads it.
#define DD_MANUFACTURER_STRING_ID 1000
#define DD_MANUFACTURER_STRING "MARVIK+TOLSEN"

// Version block.
#define DD_FILE_VERSION 1, 4, 188, 39
#define DD_PRODUCT_VERSION 1, 4, 0, 188
#define DD_FILE_VERSION_TEXT "1.04.0188"
#define DD_PRODUCT_VERSION_TEXT "1.4.188.39"

// Icon groups.
#define DD_MANUFACTURER_ICON_GROUP 100
#define DD_DEVICE_ICON_GROUP 101

#ifndef RC_INVOKED

#include <string_view>

namespace dd::identity {

inline constexpr std::string_view kLibraryName = DD_LIBRARY_NAME;
inline constexpr std::string_view kServerFileName = DD_SERVER_FILE_NAME;
inline constexpr std::string_view kManufacturerName = DD_MANUFACTURER_NAME;
inline constexpr std::string_view kDeviceName = DD_DEVICE_NAME;
inline constexpr std::string_view kDeviceDescription = "Electrochemical Analyser (Oxygen)";
inline constexpr std::string_view kLocalVersion = " 1.4.188.39";
inline constexpr std::string_view kExternalHelpFileName = "";

inline constexpr int kManufacturerStringId = DD_MANUFACTURER_STRING_ID;
inline constexpr std::string_view kManufacturerString = DD_MANUFACTURER_STRING;

inline constexpr int kFileVersion[4] = {DD_FILE_VERSION};
inline constexpr int kProductVersion[4] = {DD_PRODUCT_VERSION};
inline constexpr std::string_view kFileVersionText = DD_FILE_VERSION_TEXT;
inline constexpr std::string_view kProductVersionText = DD_PRODUCT_VERSION_TEXT;

inline constexpr int kManufacturerIconGroup = DD_MANUFACTURER_ICON_GROUP;
inline constexpr int kDeviceIconGroup = DD_DEVICE_ICON_GROUP;

} // namespace dd::identity

#endif
