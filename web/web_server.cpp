/*
 * Serves the browser host over CivetWeb. GET and HEAD requests get either a download from the hub
 * under /api/ or one of the page's built-in files. /ws carries one WebSocket per page. The C
 * callbacks registered in the WebServer constructor reach Impl through the user-data pointer, and
 * each /api/ request and each WebSocket handshake must first pass refusal. An accepted socket gets
 * a SocketLink, stored in links_ under mutex_, and a page number from hub_.open. Data frames are
 * joined into whole messages for hub_.receive, and a close removes the link, nulls its connection
 * so later sends are dropped, then tells the hub.
 */
#include "web/web_server.h"

#include <charconv>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <string_view>

#include <civetweb.h>

#include "tools/ddhost/host_port.h"
#include "web/assets.h"
#include "web/device_hub.h"
#include "workbench/export.h"
#include "workbench/input_text.h"

namespace web {

namespace {

// The URI the WebSocket callbacks are registered on in the constructor.
constexpr const char* kWebSocketPath = "/ws";
// Paths under this prefix are downloads and must pass refusal; any other path is looked up among
// the page's assets without it.
constexpr std::string_view kApiPrefix = "/api/";

// The page's own files and the chart library only; texts go in as text.
constexpr const char* kPageHeaders =
    "X-Content-Type-Options: nosniff\r\n"
    "Referrer-Policy: no-referrer\r\n"
    "Cache-Control: no-cache\r\n"
    "Content-Security-Policy: default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data:; connect-src 'self'; object-src 'none'; base-uri 'none'; frame-ancestors 'none'\r\n";

// Any status not listed gets the phrase "Error", so 500 goes out as "500 Error".
const char* reasonOf(int status) {
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    default: return "Error";
    }
}

// Headers end with the page headers and then extraHeaders, so each extra header must carry its own
// CRLF. A HEAD request gets the same Content-Length but no body. The status is returned so the
// CivetWeb handler can pass it back as handled.
int respond(mg_connection* connection, int status, std::string_view contentType, std::string_view body,
            const std::string& extraHeaders = "") {
    const bool head = std::strcmp(mg_get_request_info(connection)->request_method, "HEAD") == 0;
    mg_printf(connection,
              "HTTP/1.1 %d %s\r\nContent-Type: %.*s\r\nContent-Length: %zu\r\n%s%s\r\n", status, reasonOf(status),
              static_cast<int>(contentType.size()), contentType.data(), body.size(), kPageHeaders,
              extraHeaders.c_str());
    if (!head) mg_write(connection, body.data(), body.size());
    return status;
}

// The keys of more are copied after "error", so a key named "error" in more replaces the message.
// The replace handler turns invalid UTF-8, such as in a requested path, into replacement
// characters instead of throwing.
int respondError(mg_connection* connection, int status, const std::string& error, const wb::Json& more = {}) {
    wb::Json body = {{"error", error}};
    if (more.is_object())
        for (const auto& [key, value] : more.items()) body[key] = value;
    return respond(connection, status, "application/json",
                   body.dump(-1, ' ', false, wb::Json::error_handler_t::replace) + "\n");
}

// A missing header and an empty one both give "", so refusal asks mg_get_header directly where
// absence matters.
std::string header(const mg_connection* connection, const char* name) {
    const char* value = mg_get_header(connection, name);
    return value ? value : "";
}

// The host part of a Host header: "[::1]:8080" is "::1", "localhost:8080" "localhost".
std::string hostPart(const std::string& host) {
    if (host.starts_with('[')) {
        const auto close = host.find(']');
        return close == std::string::npos ? host : host.substr(1, close - 1);
    }
    return host.substr(0, host.find(':'));
}

// Strings of different lengths return at once, so only the length can show in the time taken.
bool sameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // Compares every character, so that the time taken says nothing of where they differ.
    unsigned difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]);
    return difference == 0;
}

// A page's WebSocket, as the hub sends through it.
class SocketLink final : public PageLink {
public:
    explicit SocketLink(mg_connection* connection) : connection_(connection) {}

    // The mutex keeps writes from different threads apart and makes a send after closed() do
    // nothing.
    void send(const std::string& message) override {
        std::lock_guard lock(mutex_);
        if (!connection_) return;
        mg_websocket_write(connection_, MG_WEBSOCKET_OPCODE_TEXT, message.data(), message.size());
    }
    void closed() {
        std::lock_guard lock(mutex_);
        connection_ = nullptr;
    }

    // The number hub_.open returned; receive and close name the page by it.
    int page = 0;
    std::string partial; // a message that came in fragments, so far

private:
    std::mutex mutex_;
    mg_connection* connection_;
};

} // namespace

bool isLoopback(const std::string& host) {
    return host == "localhost" || host == "::1" || host.starts_with("127.");
}

// ddhost::hostPort's invalid_argument becomes a UsageError that carries its message after the
// expected forms.
ListenSettings parseListen(const std::string& text) {
    // The CivetWeb option cannot take a host with these in it.
    const auto refuse = [&](const std::string& why) {
        return wb::UsageError("--listen takes HOST:PORT (127.0.0.1:8080, [::1]:8080, 0.0.0.0:0), not " +
                              wb::inQuotes(text) + ": " + why);
    };
    ddhost::HostPort given;
    try {
        given = ddhost::hostPort(text);
    } catch (const std::invalid_argument& e) {
        throw refuse(e.what());
    }
    // Only a missing port is refused; port 0 passes and asks for a free port, read back into port_
    // by the constructor.
    if (!given.port) throw refuse("the port is missing");
    // CivetWeb's listening_ports option is a comma-separated list, so a comma in the host would be
    // taken as a second port entry.
    if (given.host.find_first_of(" ,/\\") != std::string::npos) throw refuse("the host is not a host name");
    ListenSettings settings;
    settings.host = given.host;
    settings.port = *given.port;
    return settings;
}

// Each of the 32 hex digits takes one random_device draw modulo 16. The draw's range is all of
// unsigned int, a power of two, so every digit is equally likely, giving 128 bits.
std::string newToken() {
    std::random_device random;
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string token;
    for (int i = 0; i < 32; ++i) token += kDigits[random() % 16];
    return token;
}

class WebServer::Impl {
public:
    Impl(DeviceHub& hub, ListenSettings settings) : hub_(hub), settings_(std::move(settings)) {}

    // Whether the request may reach the device or its files: from the
    // page's own origin, by the page's host name, with the token.
    std::string refusal(const mg_connection* connection) const {
        const auto host = header(connection, "Host");
        // Applies only when the server itself listens on loopback. The Host header must then name
        // loopback too, so "localhost:8080" passes, while a missing Host or another name pointing
        // at this machine is refused.
        if (isLoopback(settings_.host) && !isLoopback(hostPart(host)))
            return "this server answers only requests to a loopback address";
        const auto origin = header(connection, "Origin");
        if (mg_get_header(connection, "Origin") && origin != "http://" + host)
            return "requests from another origin are refused";
        // An empty settings token means no token is asked for.
        if (!settings_.token.empty()) {
            const auto* query = mg_get_request_info(connection)->query_string;
            char given[256] = "";
            // mg_get_var decodes the query value and gives a negative result when the token is
            // absent or does not fit the 256-byte buffer, and both are refused.
            if (!query || mg_get_var(query, std::strlen(query), "token", given, sizeof given) < 0 ||
                !sameText(given, settings_.token))
                return "a valid token is needed: open the address the server printed";
        }
        // Empty means allowed; any other text is the reason sent with 403.
        return "";
    }

    int request(mg_connection* connection) {
        const auto* info = mg_get_request_info(connection);
        const std::string path = info->local_uri ? info->local_uri : "";
        const std::string method = info->request_method ? info->request_method : "";
        // Any other method gets 405 before the path is looked at.
        if (method != "GET" && method != "HEAD")
            return respondError(connection, 405, "method not allowed", {{"path", path}});
        if (path.starts_with(kApiPrefix)) {
            if (const auto why = refusal(connection); !why.empty()) return respondError(connection, 403, why);
            std::optional<DownloadFile> file;
            if (path == "/api/configuration") file = hub_.configurationFile();
            else if (path == "/api/transcript") file = hub_.transcriptFile();
            else return respondError(connection, 404, "not found", {{"path", path}});
            // A known download with nothing in it yet is 404 with a message that says which one.
            if (!file)
                return respondError(connection, 404,
                                    path == "/api/configuration" ? "nothing was uploaded yet" : "no method ran yet");
            // The attachment disposition makes the browser save the text under file->name.
            return respond(connection, 200, file->contentType, file->text,
                           "Content-Disposition: attachment; filename=\"" + file->name + "\"\r\n");
        }
        // Assets are served without refusal, so the page itself loads before the token is checked
        // on its /api/ and /ws requests.
        if (const auto* asset = findAsset(path)) return respond(connection, 200, asset->contentType, asset->bytes);
        return respondError(connection, 404, "not found", {{"path", path}});
    }

    // CivetWeb closes the connection when this returns nonzero, so a refused handshake gets its
    // 403 body and then the close. The const_cast is there because respond writes through a
    // non-const connection.
    int socketConnects(const mg_connection* connection) {
        const auto why = refusal(connection);
        if (why.empty()) return 0;
        respondError(const_cast<mg_connection*>(connection), 403, why);
        return 1;
    }

    // The link is stored before hub_.open, so frames and a close that follow can find it. open
    // runs outside mutex_, so the map lock is not held while the hub works.
    void socketReady(mg_connection* connection) {
        auto link = std::make_shared<SocketLink>(connection);
        {
            std::lock_guard lock(mutex_);
            links_[connection] = link;
        }
        link->page = hub_.open(link);
    }

    int socketData(mg_connection* connection, int bits, char* data, std::size_t length) {
        // The low four bits are the opcode and 0x80 is the FIN bit of the frame. Returning 1 keeps
        // the connection and returning 0 closes it.
        const auto opcode = bits & 0x0f;
        if (opcode == MG_WEBSOCKET_OPCODE_CONNECTION_CLOSE) return 0;
        auto link = linkOf(connection);
        // Frames from a connection not in links_ close it.
        if (!link) return 0;
        if (opcode == MG_WEBSOCKET_OPCODE_TEXT || opcode == MG_WEBSOCKET_OPCODE_BINARY ||
            opcode == MG_WEBSOCKET_OPCODE_CONTINUATION) {
            // Fragments are put together up to just past the largest message taken.
            if (link->partial.size() <= maxMessage_) link->partial.append(data, std::min(length, maxMessage_ + 1));
            if (!(bits & 0x80)) return 1; // more fragments follow
            std::string message;
            // The swap hands over the whole message and leaves partial empty for the next one.
            message.swap(link->partial);
            hub_.receive(link->page, message);
        }
        // Ping and pong frames fall through to here and keep the connection.
        return 1;
    }

    // The link is taken out under the lock, but closed() and hub_.close run after it is released.
    // closed() comes first, so a send from the hub during or after close writes nothing.
    void socketCloses(const mg_connection* connection) {
        std::shared_ptr<SocketLink> link;
        {
            std::lock_guard lock(mutex_);
            const auto it = links_.find(connection);
            if (it == links_.end()) return;
            link = it->second;
            links_.erase(it);
        }
        link->closed();
        hub_.close(link->page);
    }

    // A shared_ptr copy is returned, so the link stays alive after the lock is released even if
    // the socket closes meanwhile.
    std::shared_ptr<SocketLink> linkOf(const mg_connection* connection) {
        std::lock_guard lock(mutex_);
        const auto it = links_.find(connection);
        return it == links_.end() ? nullptr : it->second;
    }

    DeviceHub& hub_;
    ListenSettings settings_;
    mg_context* context_ = nullptr;
    // Stays 0 unless mg_get_server_ports reports a bound port.
    int port_ = 0;
    // 2 << 20 is 2097152 bytes, 2 MiB.
    std::size_t maxMessage_ = std::size_t{2} << 20;
    std::mutex mutex_;
    std::map<const mg_connection*, std::shared_ptr<SocketLink>> links_;
};

namespace {

// The user data given to mg_start2 and to both handlers is impl_.get().
WebServer::Impl& implOf(void* data) { return *static_cast<WebServer::Impl*>(data); }

extern "C" {

int onRequest(mg_connection* connection, void* data) { return implOf(data).request(connection); }
int onSocketConnect(const mg_connection* connection, void* data) {
    return implOf(data).socketConnects(connection);
}
void onSocketReady(mg_connection* connection, void* data) { implOf(data).socketReady(connection); }
int onSocketData(mg_connection* connection, int bits, char* bytes, size_t length, void* data) {
    return implOf(data).socketData(connection, bits, bytes, length);
}
void onSocketClose(const mg_connection* connection, void* data) { implOf(data).socketCloses(connection); }
// A nonzero return tells CivetWeb the message was handled, so nothing is logged.
int quietLog(const mg_connection*, const char*) { return 1; }

} // extern "C"

} // namespace

WebServer::WebServer(DeviceHub& hub, ListenSettings settings)
    : impl_(std::make_unique<Impl>(hub, std::move(settings))) {
    // Being static, mg_init_library runs once per process at the first construction; later servers
    // reuse its feature bits.
    static const unsigned features = mg_init_library(MG_FEATURES_WEBSOCKET);
    if (!(features & MG_FEATURES_WEBSOCKET)) throw wb::UsageError("this build's web server has no WebSocket");
    const auto& listen = impl_->settings_;
    // An IPv6 host gets brackets: "::1" and port 8080 give "[::1]:8080".
    const std::string ports = (listen.host.find(':') != std::string::npos ? "[" + listen.host + "]" : listen.host) +
                              ":" + std::to_string(listen.port);
    const char* options[] = {"listening_ports",
                             ports.c_str(),
                             "num_threads",
                             "24",
                             "request_timeout_ms",
                             "10000",
                             "websocket_timeout_ms",
                             "30000",
                             "enable_websocket_ping_pong",
                             "yes",
                             nullptr};
    mg_callbacks callbacks{};
    callbacks.log_message = quietLog;
    char errorText[256] = "";
    unsigned errorCode = 0;
    mg_error_data error{&errorCode, errorText, sizeof errorText};
    // impl_.get() becomes the context's user data, which quietLog ignores.
    mg_init_data init{&callbacks, impl_.get(), options};
    impl_->context_ = mg_start2(&init, &error);
    if (!impl_->context_)
        throw wb::UsageError("cannot listen on " + ports + (errorText[0] ? std::string(": ") + errorText : ""));
    // Every plain request path comes to onRequest, while WebSocket upgrades to /ws go to the
    // socket callbacks.
    mg_set_request_handler(impl_->context_, "/", onRequest, impl_.get());
    mg_set_websocket_handler(impl_->context_, kWebSocketPath, onSocketConnect, onSocketReady, onSocketData,
                             onSocketClose, impl_.get());
    mg_server_port bound[4]{};
    // With port 0 the port actually bound is read back here, taken from the first of at most four
    // entries.
    if (mg_get_server_ports(impl_->context_, 4, bound) > 0) impl_->port_ = bound[0].port;
}

WebServer::~WebServer() {
    // mg_stop blocks until CivetWeb's threads end, so no callback still uses impl_ when it is
    // destroyed.
    if (impl_->context_) mg_stop(impl_->context_);
}

int WebServer::port() const { return impl_->port_; }

std::string WebServer::address() const {
    const auto& host = impl_->settings_.host;
    const auto shown = host == "0.0.0.0" || host == "::" ? std::string("127.0.0.1") : host;
    std::string address = "http://" + (shown.find(':') != std::string::npos ? "[" + shown + "]" : shown) + ":" +
                          std::to_string(port()) + "/";
    if (!impl_->settings_.token.empty()) address += "?token=" + impl_->settings_.token;
    return address;
}

} // namespace web
