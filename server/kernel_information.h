#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "server/picture.h"

namespace dd {

// Who the server is. Every answer is a constant or derived from the folder
// the server file was loaded from; the class keeps no state.
class KernelInformation {
public:
    std::string DeviceDescription() const;
    std::shared_ptr<Picture> DeviceIcon() const;
    std::string DeviceName() const;
    std::string ExternalHelpFile() const;
    std::int32_t ExtMenuEntry(std::int32_t Index) const;
    void GetExtMenuDescription(std::int32_t Index, std::int32_t& ApplicationID, std::string& Name,
                               std::string& Description) const;
    std::string GetLocalVersion() const;
    std::shared_ptr<Picture> ManufacturerIcon() const;
    std::string ManufacturerName() const;
    std::string ServerName() const;
    std::string ServerPath() const;
    std::string StdMenuEntry(std::int32_t MenuId) const;
};

} // namespace dd
