/*
 * Connects a sim::Gateway to one bound socket and runs its serving loop until told to stop. Over
 * UDP each datagram goes to the gateway with a reply function that sends back to the sender's
 * address. Over TCP one poll loop accepts connections and reads whatever is ready without
 * blocking. It cuts each byte stream into messages and hands each to the gateway under the
 * connection's client key. Every reply function holds a shared Socket, so replies sent later from
 * other threads go out while the descriptor is open and are dropped once it is closed.
 */
#include "ports/hart_ip_server.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "hart/transport.h"

namespace ports {

namespace {

using namespace std::chrono_literals;
using Clock = sim::Gateway::Clock;

// The poll timeout, which bounds how long a set stop flag takes to be seen and how often sessions
// are expired when nothing arrives.
constexpr int kPollMilliseconds = 100;
constexpr int kBacklog = 16;
// Once this many connections are open, each further one is accepted and closed at once.
constexpr std::size_t kMostConnections = 256;
// A connection that opened no session by then is let go.
constexpr auto kSessionGrace = 10s;
// Bytes taken per recv; a longer message is assembled by the connection's reader over several
// reads.
constexpr std::size_t kReadChunk = 4096;

std::string peerOf(const sockaddr* address, socklen_t size) {
    char host[NI_MAXHOST], service[NI_MAXSERV];
    if (getnameinfo(address, size, host, sizeof host, service, sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return "?";
    return std::string(host) + ":" + service;
}

// A socket whose descriptor is closed once nobody can send on it any more.
class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() { close(); }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    int fd() const { return fd_; }

    // Never waits: a client that does not take what it is sent loses its connection.
    void send(const std::vector<std::uint8_t>& bytes) {
        // The same mutex as close(), so a descriptor is never closed, and its number reused, while
        // a send on it is under way; after close() the bytes are dropped.
        std::lock_guard lock(mutex_);
        if (fd_ < 0) return;
        for (std::size_t sent = 0; sent < bytes.size();) {
            // MSG_NOSIGNAL keeps a vanished peer from raising SIGPIPE; MSG_DONTWAIT makes a full
            // send buffer fail here instead of blocking the sending thread.
            const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno == EINTR) continue;
            // Shutting down both ways makes the serving loop's next recv on it return 0, so the
            // connection is dropped there, on the serving thread.
            if (n <= 0) {
                ::shutdown(fd_, SHUT_RDWR);
                return;
            }
            sent += static_cast<std::size_t>(n);
        }
    }

    void close() {
        std::lock_guard lock(mutex_);
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    std::mutex mutex_;
    int fd_;
};

// The client key is "tcp " plus the peer address; opened is checked against kSessionGrace; the
// reader keeps a partial message between reads.
struct Connection {
    std::shared_ptr<Socket> socket;
    sim::ClientKey client;
    Clock::time_point opened;
    hart::ip::StreamReader reader;
};

} // namespace

// Tries each resolved address in turn until one binds (and, for TCP, listens); why keeps the last
// failure for the error. SO_REUSEADDR is set for TCP only.
HartIpServer::HartIpServer(sim::Gateway& gateway, const ListenAddress& where) : gateway_(gateway), where_(where) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = where.tcp ? SOCK_STREAM : SOCK_DGRAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(where.port);
    const std::string named = where.host + ":" + service;
    if (const int error = getaddrinfo(where.host.c_str(), service.c_str(), &hints, &found); error != 0)
        throw hart::PortError("cannot listen on " + named + ": " + gai_strerror(error));
    std::string why = "no address";
    for (const addrinfo* a = found; a && fd_ < 0; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        const int on = 1;
        if (where.tcp) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && (!where.tcp || ::listen(fd, kBacklog) == 0)) {
            fd_ = fd;
            break;
        }
        why = std::strerror(errno);
        ::close(fd);
    }
    freeaddrinfo(found);
    if (fd_ < 0) throw hart::PortError("cannot listen on " + named + ": " + why);
    sockaddr_storage bound{};
    socklen_t size = sizeof bound;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&bound), &size);
    const std::string local = peerOf(reinterpret_cast<sockaddr*>(&bound), size);
    // Read back from the bound socket, so port 0 in the settings yields the port the system chose.
    port_ = static_cast<std::uint16_t>(std::stoul(local.substr(local.rfind(':') + 1)));
}

HartIpServer::~HartIpServer() {
    if (fd_ >= 0) ::close(fd_);
}

std::string HartIpServer::describe() const {
    // An IPv6 host is bracketed, e.g. "tcp [::1]:5094".
    const bool v6 = where_.host.find(':') != std::string::npos;
    const std::string host = v6 ? "[" + where_.host + "]" : where_.host;
    return std::string(where_.tcp ? "tcp " : "udp ") + host + ":" + std::to_string(port_);
}

void HartIpServer::serve(const std::atomic<bool>& stop) {
    if (where_.tcp)
        serveConnections(stop);
    else
        serveDatagrams(stop);
}

void HartIpServer::serveDatagrams(const std::atomic<bool>& stop) {
    // Replies may still go out from the lines once this has returned.
    auto socket = std::make_shared<Socket>(::dup(fd_));
    // One byte more than the largest message, so a longer datagram arrives with a length above the
    // limit instead of being cut to a size that looks valid.
    std::vector<std::uint8_t> buffer(hart::ip::kMostMessageBytes + 1);
    while (!stop) {
        pollfd ready{socket->fd(), POLLIN, 0};
        if (::poll(&ready, 1, kPollMilliseconds) > 0 && (ready.revents & POLLIN)) {
            sockaddr_storage from{};
            socklen_t size = sizeof from;
            const ssize_t n =
                ::recvfrom(socket->fd(), buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &size);
            if (n >= 0) {
                // Captures the sender's address by value; the sendto result is not checked.
                const auto send = [socket, from, size](std::vector<std::uint8_t> bytes) {
                    ::sendto(socket->fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL,
                             reinterpret_cast<const sockaddr*>(&from), size);
                };
                gateway_.receive(peerOf(reinterpret_cast<sockaddr*>(&from), size),
                                 std::span(buffer.data(), static_cast<std::size_t>(n)), Clock::now(), send);
            }
        }
        gateway_.expire(Clock::now());
    }
}

void HartIpServer::serveConnections(const std::atomic<bool>& stop) {
    std::map<int, Connection> connections;
    const auto drop = [&](std::map<int, Connection>::iterator at) {
        gateway_.forget(at->second.client);
        at->second.socket->close();
        return connections.erase(at);
    };
    std::vector<std::uint8_t> chunk(kReadChunk);
    while (!stop) {
        std::vector<pollfd> watched{{fd_, POLLIN, 0}};
        for (const auto& [fd, connection] : connections) watched.push_back({fd, POLLIN, 0});
        // An interrupted poll just runs the rest of the pass and the next one.
        if (::poll(watched.data(), watched.size(), kPollMilliseconds) < 0 && errno != EINTR)
            throw hart::PortError(std::string("waiting for HART-IP clients failed: ") + std::strerror(errno));
        const auto now = Clock::now();
        if (watched[0].revents & POLLIN) {
            sockaddr_storage from{};
            socklen_t size = sizeof from;
            const int fd = ::accept4(fd_, reinterpret_cast<sockaddr*>(&from), &size, SOCK_CLOEXEC);
            if (fd >= 0 && connections.size() >= kMostConnections) {
                ::close(fd);
            } else if (fd >= 0) {
                connections.emplace(fd, Connection{std::make_shared<Socket>(fd),
                                                   "tcp " + peerOf(reinterpret_cast<sockaddr*>(&from), size), now,
                                                   {}});
            }
        }
        // Connections accepted in this pass are not in watched and are first read on the next
        // pass.
        for (std::size_t i = 1; i < watched.size(); ++i) {
            if (watched[i].revents == 0) continue;
            auto at = connections.find(watched[i].fd);
            if (at == connections.end()) continue;
            Connection& connection = at->second;
            // One read per ready connection per pass, so no client can hold up the others.
            const ssize_t n = ::recv(watched[i].fd, chunk.data(), chunk.size(), MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            // Zero is the client closing, a negative result an error; dropping forgets the gateway
            // session and closes the socket.
            if (n <= 0) {
                drop(at);
                continue;
            }
            const auto socket = connection.socket;
            const sim::Gateway::Send send = [socket](std::vector<std::uint8_t> bytes) { socket->send(bytes); };
            bool close = false;
            // Each complete message is encoded back into bytes for the gateway; one that fails to
            // encode is skipped, and a Close verdict leaves the rest of the chunk unread.
            for (const auto& message : connection.reader.push(std::span(chunk.data(), static_cast<std::size_t>(n)))) {
                auto bytes = hart::ip::encodeMessage(message);
                if (!bytes) continue;
                close = gateway_.receive(connection.client, bytes.value(), now, send) == sim::Gateway::Verdict::Close;
                if (close) break;
            }
            // A stream whose header cannot be trusted has no next message to find.
            if (close || connection.reader.broken()) drop(at);
        }
        // Sessions the gateway timed out take their connection with them.
        for (const auto& client : gateway_.expire(Clock::now()))
            for (auto at = connections.begin(); at != connections.end(); ++at)
                if (at->second.client == client) {
                    drop(at);
                    break;
                }
        // A connection older than kSessionGrace with no gateway session is dropped: opened at t
        // without an initiate, it goes on the first pass after t plus 10 s.
        for (auto at = connections.begin(); at != connections.end();)
            at = now - at->second.opened > kSessionGrace && !gateway_.has(at->second.client) ? drop(at) : std::next(at);
    }
    while (!connections.empty()) drop(connections.begin());
}

} // namespace ports
