#pragma once

#include <array>
#include <optional>
#include <string>

#include "workbench/device_work/configuration.h"
#include "workbench/workbench.h"

namespace wb {

// The identity variables that name the kind of device. The description
// enumerates exactly its own device's codes for them.
inline constexpr std::array<const char*, 2> kDeviceKindVariables = {"manufacturer_id", "device_type"};

// Why the device the store identifies (after command 0) is not this
// description's device, naming what answered; none when it is.
std::optional<std::string> foreignDevice(Workbench& bench, const std::string& language);

// Why the configuration is not of the kind of device the store identifies;
// none when it is.
std::optional<std::string> foreignConfiguration(Workbench& bench, const Configuration& configuration);

} // namespace wb
