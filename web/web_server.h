#pragma once

#include <memory>
#include <string>

namespace web {

class DeviceHub;

// Where the server listens and what a page must show to use it.
struct ListenSettings {
    std::string host = "127.0.0.1";
    int port = 8080; // 0: a free port
    std::string token; // empty: none asked for
};

// HOST:PORT as --listen takes it ([::1]:8080 for IPv6); throws
// wb::UsageError naming what is wrong.
ListenSettings parseListen(const std::string& text);

// Whether a host name or address stays on this machine.
bool isLoopback(const std::string& host);

// A token hard to guess, for listening beyond loopback.
std::string newToken();

// The HTTP and WebSocket server of the browser host: the page's files, the
// downloads and one WebSocket per page, all for the hub's device. Serves
// from construction until destruction.
class WebServer {
public:
    // Throws wb::UsageError where it cannot listen there.
    WebServer(DeviceHub& hub, ListenSettings settings);
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    int port() const;
    // The address to open, with the token where one is asked for.
    std::string address() const;

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace web
