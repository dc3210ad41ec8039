// The device-file reader: any text is a device's state or one clear line,
// never a crash; a state the transmitter takes is saved so that it comes
// back the same.
#include <memory>
#include <stdexcept>

#include "fuzz/fuzz_input.h"
#include "sim/device_file.h"
#include "sim/simulator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto device = std::make_unique<sim::Simulator>();
    static const sim::DeviceState factory = device->state();
    const std::string text(reinterpret_cast<const char*>(data), size);
    device->restore(factory);
    try {
        device->restore(sim::parseDeviceState(text, factory, device->accessCodes().unlock));
    } catch (const std::invalid_argument& e) {
        fuzz::checkMessage(e.what());
        return 0;
    }
    const std::string saved = sim::deviceStateText(device->state(), device->unlocked());
    device->restore(factory);
    try {
        device->restore(sim::parseDeviceState(saved, factory, device->accessCodes().unlock));
    } catch (const std::invalid_argument& e) {
        fuzz::fail(std::string("a saved state is refused: ") + e.what());
    }
    fuzz::check(sim::deviceStateText(device->state(), device->unlocked()) == saved, "a saved state comes back otherwise");
    return 0;
}
