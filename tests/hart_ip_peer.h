#pragma once

// A HART-IP peer on 127.0.0.1 that a test scripts message by message: it
// shows what the client sent and answers as the test says, or not at all.

#include <chrono>
#include <optional>
#include <stdexcept>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "hart/ip/message.h"
#include "ports/hart_ip_link.h"

namespace testing_support {

class ScriptedHartIpPeer {
public:
    explicit ScriptedHartIpPeer(ports::IpTransport transport) : transport_(transport) {
        const bool tcp = transport == ports::IpTransport::Tcp;
        socket_ = ::socket(AF_INET, tcp ? SOCK_STREAM : SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            (tcp && ::listen(socket_, 1) != 0) ||
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            throw std::runtime_error("the scripted peer cannot listen");
        port_ = ntohs(address.sin_port);
    }
    ~ScriptedHartIpPeer() {
        dropConnection();
        ::close(socket_);
    }
    ScriptedHartIpPeer(const ScriptedHartIpPeer&) = delete;
    ScriptedHartIpPeer& operator=(const ScriptedHartIpPeer&) = delete;

    // A client's settings for this peer: quick to give up, as a test wants.
    ports::HartIpSettings settings() const {
        ports::HartIpSettings s;
        s.host = "127.0.0.1";
        s.port = port_;
        s.transport = transport_;
        s.replyTimeout = std::chrono::milliseconds(1000);
        s.retries = 1;
        return s;
    }

    // The next message from the client; none when none came within a wait
    // long enough for a loaded machine.
    std::optional<hart::ip::Message> next(std::chrono::milliseconds wait = std::chrono::seconds(20)) {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        for (;;) {
            // One read may bring several messages of a stream.
            if (!queued_.empty()) {
                auto m = std::move(queued_.front());
                queued_.erase(queued_.begin());
                return m;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            if (transport_ == ports::IpTransport::Tcp && connection_ < 0) {
                if (!readable(socket_, left)) continue;
                connection_ = ::accept(socket_, nullptr, nullptr);
                continue;
            }
            const int fd = transport_ == ports::IpTransport::Tcp ? connection_ : socket_;
            if (!readable(fd, left)) continue;
            std::vector<std::uint8_t> buffer(hart::ip::kMostMessageBytes);
            client_size_ = sizeof client_;
            const auto n = ::recvfrom(fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&client_),
                                      &client_size_);
            if (n <= 0 && transport_ == ports::IpTransport::Tcp) {
                // The client left this connection; it may come back on another.
                dropConnection();
                stream_ = {};
                continue;
            }
            if (n <= 0) return std::nullopt;
            buffer.resize(static_cast<std::size_t>(n));
            if (transport_ == ports::IpTransport::Udp) {
                auto message = hart::ip::decodeMessage(buffer);
                if (message) return std::move(message).value();
                continue;
            }
            for (auto& m : stream_.push(buffer)) queued_.push_back(std::move(m));
        }
    }

    // The next message that is no keep-alive: those go out whenever the
    // client has been quiet a while.
    std::optional<hart::ip::Message> nextRequest() {
        for (;;) {
            auto message = next();
            if (!message || message->header.id != hart::ip::MessageId::KeepAlive) return message;
            send(hart::ip::responseTo(message->header, hart::ip::kSuccess));
        }
    }

    void send(const hart::ip::Message& message) {
        const auto bytes = hart::ip::encodeMessage(message).value();
        if (transport_ == ports::IpTransport::Tcp)
            ::send(connection_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        else
            ::sendto(socket_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&client_), client_size_);
    }

    // Answers the request with the status and body given.
    void answer(const hart::ip::Message& request, std::uint8_t status, std::vector<std::uint8_t> body = {}) {
        auto response = hart::ip::responseTo(request.header, status);
        response.body = std::move(body);
        send(response);
    }

    // Takes the session initiate and accepts it with the inactivity close time given.
    hart::ip::SessionInitiate acceptSession(std::uint32_t closeTime = 60000) {
        const auto request = next();
        if (!request || request->header.id != hart::ip::MessageId::SessionInitiate)
            throw std::runtime_error("no session initiate came");
        auto asked = hart::ip::decodeSessionInitiate(request->body).value();
        answer(*request, hart::ip::kSuccess, hart::ip::encodeSessionInitiate({asked.masterType, closeTime}));
        return asked;
    }

    void dropConnection() {
        if (connection_ >= 0) ::close(connection_);
        connection_ = -1;
    }

private:
    static bool readable(int fd, std::chrono::milliseconds wait) {
        pollfd watch{fd, POLLIN, 0};
        return ::poll(&watch, 1, static_cast<int>(std::min<long long>(wait.count(), 100))) > 0;
    }

    ports::IpTransport transport_;
    int socket_ = -1;
    int connection_ = -1;
    std::uint16_t port_ = 0;
    sockaddr_in client_{};
    socklen_t client_size_ = sizeof client_;
    hart::ip::StreamReader stream_;
    std::vector<hart::ip::Message> queued_;
};

} // namespace testing_support
