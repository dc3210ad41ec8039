#pragma once

#include <string_view>

namespace dd::identity {

inline constexpr std::string_view kLibraryName = "DDCKQM_H5AC30204";
inline constexpr std::string_view kServerFileName = "DDCKQM_H5AC30204.dll";
inline constexpr std::string_view kManufacturerName = "Marvik+Tolsen";
inline constexpr std::string_view kDeviceName = "Solvanta M DO / MXT 5y7 / V2.40";
inline constexpr std::string_view kDeviceDescription = "Electrochemical Analyser (Oxygen)";
inline constexpr std::string_view kLocalVersion = " 1.4.188.39";
inline constexpr std::string_view kExternalHelpFileName = "";

// String table; nothing in the server reads it.
inline constexpr int kManufacturerStringId = 1000;
inline constexpr std::string_view kManufacturerString = "MARVIK+TOLSEN";

// Version block.
inline constexpr int kFileVersion[4] = {1, 4, 188, 39};
inline constexpr int kProductVersion[4] = {1, 4, 0, 188};
inline constexpr std::string_view kFileVersionText = "1.04.0188";
inline constexpr std::string_view kProductVersionText = "1.4.188.39";

// Icon groups.
inline constexpr int kManufacturerIconGroup = 100;
inline constexpr int kDeviceIconGroup = 101;

} // namespace dd::identity
