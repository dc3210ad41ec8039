/*
 * Drives the browser host from a test as a browser would, over one loopback TCP socket: plain HTTP
 * requests, the WebSocket handshake, and masked WebSocket frames in both directions. Every read
 * goes through buffer_, which fill tops up with one poll-bounded recv. readUntil and readBytes
 * then cut from its front, so bytes that arrive right after an HTTP head stay queued for the
 * frames that follow. A failed connect leaves fd_ at -1, after which sends do nothing and reads
 * report nothing, so callers see status 0 or no message rather than an error.
 */
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support {

// A plain HTTP and WebSocket client to the browser host on 127.0.0.1, as a
// page's browser talks to it, over one socket.
class WebClient {
public:
    // Connects at once; on failure the socket is closed and fd_ is set to -1, which connected()
    // reports and every later call treats as a dead link.
    explicit WebClient(int port) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~WebClient() {
        if (fd_ >= 0) close(fd_);
    }
    // The client owns fd_ and closes it in its destructor, so a copy would close the same
    // descriptor twice.
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    bool connected() const { return fd_ >= 0; }

    struct Response {
        // Stays 0 when no complete head arrives or the head is too short to hold a status.
        int status = 0;
        std::string headers, body;
    };

    // One request; the connection is closed after it.
    Response request(const std::string& method, const std::string& path,
                     const std::vector<std::string>& headers = {}, const std::string& host = "127.0.0.1") {
        std::string text = method + " " + path + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n";
        for (const auto& header : headers) text += header + "\r\n";
        sendAll(text + "\r\n");
        Response response;
        const auto head = readUntil("\r\n\r\n");
        if (!head) return response;
        response.headers = *head;
        // The status sits at offset 9 of the status line: in "HTTP/1.1 404 Not Found" characters 9
        // to 11 are "404".
        if (head->size() > 12) response.status = std::stoi(head->substr(9, 3));
        const auto length = head->find("Content-Length: ");
        if (length != std::string::npos) {
            // stoul parses the digits after the 16-character field name and stops at the line's
            // \r; with no such header, or a body that never fully arrives, the body stays empty.
            const auto size = std::stoul(head->substr(length + 16));
            response.body = readBytes(size).value_or("");
        }
        return response;
    }

    // The WebSocket handshake; the response's status (101 when it is open).
    int openSocket(const std::string& path, const std::vector<std::string>& headers = {},
                   const std::string& host = "127.0.0.1") {
        std::string text = "GET " + path + " HTTP/1.1\r\nHost: " + host +
                           "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                           "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n";
        for (const auto& header : headers) text += header + "\r\n";
        sendAll(text + "\r\n");
        const auto head = readUntil("\r\n\r\n");
        // 0 stands for no answer, so a caller testing for 101 sees failure either way.
        if (!head || head->size() < 12) return 0;
        return std::stoi(head->substr(9, 3));
    }

    // One text message, masked as a browser masks it; opcode 1 (text) unless given.
    void sendMessage(const std::string& message, std::uint8_t opcode = 1) {
        std::string frame;
        // The first byte sets the final-fragment bit over the opcode, so every message goes in a
        // single frame; the second byte sets the mask bit over the length.
        frame += static_cast<char>(0x80 | opcode);
        const auto size = message.size();
        // Lengths below 126 fit in the second byte; up to 65535 they follow as two big-endian
        // bytes after 126, and beyond that as eight bytes after 127, so a 300-byte message starts
        // its length with 0xFE, 0x01, 0x2C.
        if (size < 126) {
            frame += static_cast<char>(0x80 | size);
        } else if (size < 65536) {
            frame += static_cast<char>(0x80 | 126);
            frame += static_cast<char>(size >> 8);
            frame += static_cast<char>(size & 0xff);
        } else {
            frame += static_cast<char>(0x80 | 127);
            for (int shift = 56; shift >= 0; shift -= 8) frame += static_cast<char>((size >> shift) & 0xff);
        }
        // A fixed mask key; payload byte i is XORed with key byte i % 4, so byte 5 uses 0x22.
        const char mask[4] = {0x11, 0x22, 0x33, 0x44};
        frame.append(mask, 4);
        for (std::size_t i = 0; i < size; ++i) frame += static_cast<char>(message[i] ^ mask[i % 4]);
        sendAll(frame);
    }

    // The next text message within the wait; none when none comes or the
    // server closes.
    std::optional<std::string> nextMessage(std::chrono::milliseconds wait = std::chrono::seconds(60)) {
        for (;;) {
            // The wait bounds each read separately, not the whole frame, so one frame can take
            // longer than the wait in total.
            const auto head = readBytes(2, wait);
            if (!head) return std::nullopt;
            const auto opcode = static_cast<std::uint8_t>((*head)[0]) & 0x0f;
            // Only the low seven bits are length; no mask key is read, since frames from a server
            // carry none.
            std::uint64_t size = static_cast<std::uint8_t>((*head)[1]) & 0x7f;
            if (size >= 126) {
                const auto more = readBytes(size == 126 ? 2 : 8, wait);
                if (!more) return std::nullopt;
                size = 0;
                // The extended length is read big-endian: 126 followed by 0x01 0x2C gives 300.
                for (const char c : *more) size = (size << 8) | static_cast<std::uint8_t>(c);
            }
            const auto payload = readBytes(static_cast<std::size_t>(size), wait);
            if (!payload) return std::nullopt;
            if (opcode == 8) return std::nullopt; // closed
            // A ping's payload is echoed back in a pong and the loop goes on; pongs, binary and
            // other frames are read and dropped.
            if (opcode == 9) sendMessage(*payload, 10); // a ping gets its pong
            if (opcode == 1) return payload;
        }
    }

    // The first message whose text holds every one of the parts, within the wait.
    std::optional<std::string> messageWith(const std::vector<std::string>& parts,
                                           std::chrono::milliseconds wait = std::chrono::seconds(60)) {
        // One deadline covers the whole search; each nextMessage gets only the time left, and
        // messages lacking a part are discarded for good.
        const auto end = std::chrono::steady_clock::now() + wait;
        while (std::chrono::steady_clock::now() < end) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            auto message = nextMessage(left);
            // A close or a timeout ends the search at once.
            if (!message) return std::nullopt;
            bool all = true;
            for (const auto& part : parts) all = all && message->find(part) != std::string::npos;
            if (all) return message;
        }
        return std::nullopt;
    }

private:
    void sendAll(const std::string& text) {
        std::size_t sent = 0;
        while (fd_ >= 0 && sent < text.size()) {
            // MSG_NOSIGNAL keeps a peer that has closed from raising SIGPIPE; an error or a
            // zero-byte send abandons the rest without notice.
            const auto n = send(fd_, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<std::size_t>(n);
        }
    }

    bool fill(std::chrono::milliseconds wait) {
        pollfd p{fd_, POLLIN, 0};
        // A timeout, a poll error or a closed socket reports false, which readUntil and readBytes
        // pass on as no value.
        if (fd_ < 0 || poll(&p, 1, static_cast<int>(wait.count())) <= 0) return false;
        char chunk[65536];
        // One recv of up to 64 KiB may hold more than the caller wants; the surplus stays in
        // buffer_ for the next read.
        const auto n = recv(fd_, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        buffer_.append(chunk, static_cast<std::size_t>(n));
        return true;
    }

    std::optional<std::string> readUntil(const std::string& end,
                                         std::chrono::milliseconds wait = std::chrono::seconds(60)) {
        for (;;) {
            const auto at = buffer_.find(end);
            if (at != std::string::npos) {
                // The returned head includes the terminator; anything after it is kept for the
                // next read.
                auto text = buffer_.substr(0, at + end.size());
                buffer_.erase(0, at + end.size());
                return text;
            }
            if (!fill(wait)) return std::nullopt;
        }
    }

    std::optional<std::string> readBytes(std::size_t count, std::chrono::milliseconds wait = std::chrono::seconds(60)) {
        // A count of 0 returns an empty string without touching the socket.
        while (buffer_.size() < count)
            if (!fill(wait)) return std::nullopt;
        auto text = buffer_.substr(0, count);
        buffer_.erase(0, count);
        return text;
    }

    int fd_ = -1;
    std::string buffer_;
};

} // namespace testing_support
