#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/server.h"

namespace dd {

// Who the server is. Every answer is a constant or derived from the folder
// the server file was loaded from; the class keeps no state.
class KernelInformation final : public host::KernelInformation {
public:
    std::string DeviceDescription() const override;
    host::Ptr<host::Picture> DeviceIcon() const override;
    std::string DeviceName() const override;
    std::string ExternalHelpFile() const override;
    std::int32_t ExtMenuEntry(std::int32_t Index) const override;
    void GetExtMenuDescription(std::int32_t Index, std::int32_t& ApplicationID, std::string& Name,
                               std::string& Description) const override;
    std::string GetLocalVersion() const override;
    host::Ptr<host::Picture> ManufacturerIcon() const override;
    std::string ManufacturerName() const override;
    std::string ServerName() const override;
    std::string ServerPath() const override;
    std::string StdMenuEntry(std::int32_t MenuId) const override;
};

} // namespace dd
