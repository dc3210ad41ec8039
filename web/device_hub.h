#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "workbench/device.h"

namespace web {

// A page's way back: the hub pushes its messages through it. Called from
// any thread; a page that is gone drops them.
class PageLink {
public:
    virtual ~PageLink() = default;
    virtual void send(const std::string& message) = 0;
};

struct HubSettings {
    std::string link = "sim";    // how the device is reached, as --device names it
    std::string language = "en"; // of a page until it chooses
    // How often the dynamic values are read while a page shows or watches
    // them; never faster than the line answers.
    std::chrono::milliseconds sampleInterval{1000};
    std::size_t maxMessageBytes = std::size_t{2} << 20;
};

// A downloadable text the pages' work left.
struct DownloadFile {
    std::string name;
    std::string contentType;
    std::string text;
};

// The state every page of one server shares: one device and its session,
// and one piece of work at a time talking to it. Pages send messages of
// the protocol; the hub answers them and pushes what changes to every page.
// Work with the device runs on the hub's own thread, in order; while it
// runs, another page's request for the device is refused as busy.
class DeviceHub {
public:
    // Connects to the device and reads it on the hub's thread.
    DeviceHub(std::unique_ptr<wb::Device> device, HubSettings settings);
    ~DeviceHub();
    DeviceHub(const DeviceHub&) = delete;
    DeviceHub& operator=(const DeviceHub&) = delete;

    // A new page: its id; it gets hello, the device and the root menu.
    int open(std::shared_ptr<PageLink> link);
    // The page is gone: what it started stops as at Ctrl-C.
    void close(int page);
    // One message of the page. Never throws: what is wrong is answered.
    void receive(int page, std::string_view message);

    // The configuration of the last upload, the transcript of the last
    // method run; none before there is one.
    std::optional<DownloadFile> configurationFile() const;
    std::optional<DownloadFile> transcriptFile() const;

    // Waits until the hub's thread has done all it was given so far.
    void settle();

private:
    class Work;
    std::unique_ptr<Work> work_;
};

} // namespace web
