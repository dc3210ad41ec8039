// `ddhost serve` as a browser meets it: a real server on a free loopback
// port, spoken to over HTTP and WebSocket.

#include <csignal>
#include <regex>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ddhost_process.h"
#include "web_client.h"

namespace {

using namespace testing_support;
using Json = nlohmann::json;

// A serve on a free port, the address it printed and its port.
struct Served {
    // Starts ddhost serve with the fixed arguments followed by the extra ones, then reads the
    // first line it prints. If no loopback address is found in that line, port stays 0 and query
    // stays empty; each test asserts on port before going on.
    explicit Served(std::vector<std::string> more = {}) : process(arguments(std::move(more))) {
        const auto& line = process.firstLine();
        std::smatch match;
        if (std::regex_search(line, match, std::regex(R"(http://127\.0\.0\.1:(\d+)/(\S*))"))) {
            port = std::stoi(match[1]);
            query = match[2];
        }
    }
    static std::vector<std::string> arguments(std::vector<std::string> more) {
        // Port 0 lets the system pick a free port, so tests can run side by side; the port
        // actually used is read back from the printed address.
        std::vector<std::string> args = {"serve", "--listen", "127.0.0.1:0"};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }

    // Declared before port and query, so it is built first and the constructor body can read its
    // first line.
    DdhostProcess process;
    int port = 0;
    std::string query; // "?token=..." where one is asked for
};

TEST(WebServeTest, ServesThePageAndAnswersUnknownPathsWithJson) {
    Served served;
    ASSERT_NE(served.port, 0) << served.process.firstLine();
    EXPECT_TRUE(served.query.empty());

    const auto page = WebClient(served.port).request("GET", "/");
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.headers.find("Content-Type: text/html"), std::string::npos);
    // A script-src 'self' directive in the headers limits the page to scripts of its own origin.
    EXPECT_NE(page.headers.find("script-src 'self'"), std::string::npos);
    EXPECT_NE(page.body.find("<html"), std::string::npos);

    const auto chart = WebClient(served.port).request("GET", "/vendor/chart.min.js");
    EXPECT_EQ(chart.status, 200);
    // More than 100000 bytes shows the whole library came through, not an error body.
    EXPECT_GT(chart.body.size(), 100000u);

    const auto missing = WebClient(served.port).request("GET", "/no/such/file.js");
    EXPECT_EQ(missing.status, 404);
    EXPECT_NE(missing.headers.find("application/json"), std::string::npos);
    const auto error = Json::parse(missing.body);
    EXPECT_EQ(error["error"], "not found");
    EXPECT_EQ(error["path"], "/no/such/file.js");

    // The configuration is read only with GET; POST gets 405.
    EXPECT_EQ(WebClient(served.port).request("POST", "/api/configuration").status, 405);

    // The configuration of the upload made on connect can be saved.
    WebClient socket(served.port);
    ASSERT_EQ(socket.openSocket("/ws"), 101);
    // The configuration is asked for only after the first menu message, so the upload made on
    // connect has been answered.
    ASSERT_TRUE(socket.messageWith({R"("type":"menu")"}).has_value());
    const auto file = WebClient(served.port).request("GET", "/api/configuration");
    EXPECT_EQ(file.status, 200);
    EXPECT_NE(file.headers.find("attachment"), std::string::npos);
    EXPECT_EQ(Json::parse(file.body)["format"], "dd-configuration/1");

    // Ends on SIGTERM, as on Ctrl-C.
    const int status = served.process.stop(SIGTERM);
    // Status 0 means a normal exit, not death by the signal.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(WebServeTest, RefusesOtherOriginsOtherHostNamesAndMissingTokens) {
    Served served({"--token", "s3cret-token"});
    ASSERT_NE(served.port, 0) << served.process.firstLine();
    // With --token the printed address carries the token as a query, and each API and socket
    // request must repeat it.
    EXPECT_EQ(served.query, "?token=s3cret-token");
    const auto& query = served.query;

    const struct {
        std::string path;
        std::vector<std::string> headers;
        std::string host;
        int status;
    } requests[] = {
        {"/api/configuration", {}, "127.0.0.1", 403},
        {"/api/configuration?token=wrong-token", {}, "127.0.0.1", 403},
        {"/api/configuration" + query, {"Origin: http://evil.example"}, "127.0.0.1", 403},
        {"/api/configuration" + query, {}, "evil.example", 403},
        {"/api/transcript" + query, {}, "127.0.0.1", 404}, // no method ran
        {"/", {}, "127.0.0.1", 200},                       // the page itself holds nothing of the device
    };
    for (const auto& r : requests) {
        SCOPED_TRACE(r.path + " " + r.host);
        // The row's host goes with the request, so the server sees a host name other than the one
        // it listens on.
        const auto response = WebClient(served.port).request("GET", r.path, r.headers, r.host);
        EXPECT_EQ(response.status, r.status) << response.body;
        // Every refusal and the 404 carry a JSON body with an error field; the 200 page is HTML
        // and is not parsed.
        if (r.status != 200) {
            EXPECT_TRUE(Json::parse(response.body).contains("error"));
        }
    }

    // Sockets follow the same rules: no token, a foreign origin or the "null" origin is refused
    // before the upgrade. Only a loopback origin with the token gets 101 and then a hello message.
    const struct {
        std::string path;
        std::vector<std::string> headers;
        int status;
    } sockets[] = {
        {"/ws", {}, 403},
        {"/ws" + query, {"Origin: http://evil.example"}, 403},
        {"/ws" + query, {"Origin: null"}, 403},
        {"/ws" + query, {"Origin: http://127.0.0.1"}, 101},
    };
    for (const auto& s : sockets) {
        SCOPED_TRACE(s.path + (s.headers.empty() ? "" : " " + s.headers[0]));
        WebClient client(served.port);
        EXPECT_EQ(client.openSocket(s.path, s.headers), s.status);
        if (s.status == 101) {
            EXPECT_TRUE(client.messageWith({R"("type":"hello")"}).has_value());
        }
    }
}

TEST(WebServeTest, AWrongMessageGetsAnErrorAndTheConnectionGoesOn) {
    Served served;
    ASSERT_NE(served.port, 0) << served.process.firstLine();
    WebClient socket(served.port);
    ASSERT_EQ(socket.openSocket("/ws"), 101);
    ASSERT_TRUE(socket.messageWith({R"("type":"menu")"}).has_value());

    socket.sendMessage("{not json");
    EXPECT_TRUE(socket.messageWith({R"("type":"error")", R"("code":"malformed")"}).has_value());
    // (2 << 20) + 10 is 2097162 bytes, 10 bytes past 2 MiB, which the server refuses as too large.
    socket.sendMessage(std::string((2 << 20) + 10, ' '));
    EXPECT_TRUE(socket.messageWith({R"("type":"error")", R"("code":"too-large")"}).has_value());
    // After both errors the same connection still answers ordinary requests.
    socket.sendMessage(R"({"type":"menu.open","name":"device_data"})");
    EXPECT_TRUE(socket.messageWith({R"("type":"menu")", R"("name":"device_data")"}).has_value());

    // A second page sees the first one's change.
    WebClient other(served.port);
    ASSERT_EQ(other.openSocket("/ws"), 101);
    other.sendMessage(R"({"type":"menu.open","name":"device_data"})");
    ASSERT_TRUE(other.messageWith({R"("name":"device_data")"}).has_value());
    // Texts go to pages as they are: the page shows them as text.
    socket.sendMessage(R"({"type":"edit.stage","name":"message","value":"<img src=x onerror=alert(1)>"})");
    // A null refused field means the staged value was accepted.
    ASSERT_TRUE(socket.messageWith({R"("type":"edit.check")", R"("refused":null)"}).has_value());
    socket.sendMessage(R"({"type":"edits.send"})");
    EXPECT_TRUE(socket.messageWith({R"("type":"edits.result")", R"("written":true)"}).has_value());
    // The second page gets the value the first one sent, upper-cased, with its angle brackets and
    // parentheses passed on unescaped.
    EXPECT_TRUE(other.messageWith({R"("type":"menu")", R"("text":"<IMG SRC=X ONERROR=ALERT(1)>")"}).has_value());
}

} // namespace
