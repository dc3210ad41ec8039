#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>

#include "hart/transport.h"
#include "ports/file_lock.h"

namespace sim {
class Simulator;
}

namespace ddhost {

// ddhost's folder of the user's state: $XDG_STATE_HOME/ddhost, or
// $HOME/.local/state/ddhost (%LOCALAPPDATA%\ddhost on Windows) where
// XDG_STATE_HOME is unset or not an absolute path. Throws wb::UsageError where
// neither names a folder.
std::filesystem::path stateFolder();

// The device file of the default simulated transmitter.
std::filesystem::path defaultDeviceFile();

// Holds the default transmitter's lock while alive, so that two commands at
// once take turns with the device instead of overwriting each other's state.
// Waits while another command holds it, saying so once on notices. Throws
// OutputError where the state folder or the lock cannot be made.
class DefaultDeviceLock {
public:
    explicit DefaultDeviceLock(std::ostream& notices);

private:
    std::optional<ports::FileLock> lock_;
};

// The line to the default transmitter: the simulator starts from its device
// file (the factory's state where there is none) and keeps its state there
// after every answer, so that the next command meets the device as this one
// left it. Throws wb::UsageError for a device file that cannot be read.
std::unique_ptr<hart::Transport> defaultDeviceLine(std::ostream& notices);

// Brings the default transmitter back to the factory's state; its device file.
std::filesystem::path resetDefaultDevice(std::ostream& notices);

} // namespace ddhost
