// The browser host's message handler: whatever a page sends, line by line,
// is answered with messages of the protocol (an error of one short line
// where it is wrong), and neither crashes nor hangs the host.
#include <memory>
#include <nlohmann/json.hpp>

#include "fuzz/fuzz_input.h"
#include "sim/in_process_link.h"
#include "sim/simulator.h"
#include "web/device_hub.h"
#include "workbench/link_device.h"

namespace {

class CheckedPage final : public web::PageLink {
public:
    void send(const std::string& text) override {
        const auto message = nlohmann::json::parse(text, nullptr, false);
        fuzz::check(message.is_object() && message.contains("type") && message["type"].is_string(),
                    "the host sent something that is no message");
        if (message["type"] == "error") fuzz::checkMessage(message["message"].get<std::string>());
    }
};

web::DeviceHub& sharedHub() {
    static web::DeviceHub hub(
        std::make_unique<wb::LinkDevice>(std::make_unique<sim::InProcessLink>(std::make_unique<sim::Simulator>())),
        web::HubSettings{});
    return hub;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& hub = sharedHub();
    const int page = hub.open(std::make_shared<CheckedPage>());
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (std::size_t start = 0; start <= text.size();) {
        const auto end = std::min(text.find('\n', start), text.size());
        hub.receive(page, std::string_view(text).substr(start, end - start));
        start = end + 1;
    }
    hub.close(page); // what it started stops, as when a browser closes
    hub.settle();
    return 0;
}
