// ddhost's device commands when the device or the technician gets in the way:
// a busy or refusing device, a silent line, Ctrl-C, and the link's settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <streambuf>

#include <nlohmann/json.hpp>

#include "served_transmitter.h"
#include "support.h"
#include "temporary_files.h"
#include "tools/ddhost/cli.h"
#include "tools/ddhost/progress.h"

namespace {

using testing_support::ddhost;
using testing_support::exists;
using testing_support::temporary;
using testing_support::DdhostResult;
using testing_support::ServedTransmitter;

// Returns the text after the next-to-last newline, keeping a trailing newline, since the search
// starts one character before the end. For "a\nb\n" the search starts at index 2 and finds index
// 1, giving "b\n"; for "a\nb" it gives "b", and empty text gives "".
std::string lastLine(const std::string& text) {
    const auto end = text.empty() ? 0 : text.size() - 1;
    const auto start = text.rfind('\n', end == 0 ? 0 : end - 1);
    return text.substr(start == std::string::npos ? 0 : start + 1);
}

// Standard error that presses Ctrl-C as the link sends its Nth request: the
// frame trace shows each request as it goes out.
class CtrlCAtRequest : public std::streambuf {
public:
    // The count is 1-based: with 3, the third request line triggers the interrupt.
    explicit CtrlCAtRequest(int request) : left_(request) {}
    const std::string& text() const { return text_; }

protected:
    // Single characters come here; EOF is passed back untouched and is not recorded.
    int_type overflow(int_type c) override {
        if (c != traits_type::eof()) put(traits_type::to_char_type(c));
        return c;
    }
    // Bulk writes go through put one character at a time, so a '>' inside a longer write is still
    // seen at a line start.
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        for (std::streamsize i = 0; i < n; ++i) put(s[i]);
        return n;
    }

private:
    // A '>' opening a line marks a request in the frame trace. SIGINT is raised inside the write,
    // while ddhost is still sending that request. Once the count passes zero it never reaches zero
    // again, so the signal is raised at most once.
    void put(char c) {
        if (atLineStart_ && c == '>' && --left_ == 0) std::raise(SIGINT);
        atLineStart_ = c == '\n';
        text_ += c;
    }

    // Request lines still to see before the interrupt; decremented on each one.
    int left_;
    // Starts true so a trace whose first character is '>' counts as the first request.
    bool atLineStart_ = true;
    std::string text_;
};

// Adds --trace-frames so requests reach standard error, and runs ddhost in this process so the
// raised signal reaches the running command. The result's error text is everything the buffer
// recorded, trace lines included.
DdhostResult ddhostInterruptedAt(std::vector<std::string> args, int request) {
    args.push_back("--trace-frames");
    CtrlCAtRequest buffer(request);
    std::ostream err(&buffer);
    std::ostringstream out;
    const int status = ::ddhost::run(args, out, err);
    return {status, out.str(), buffer.text()};
}

TEST(CtrlC, ADeviceCommandSaysHowFarItGotAndExits130) {
    const auto path = temporary("interrupted.json");
    const struct {
        std::vector<std::string> args;
        int request; // the request during which Ctrl-C is pressed
        std::string said;
    } cases[] = {
        // Polling address 1 has no device: its tries end, then the scan stops.
        {{"connect", "--scan"}, 2,
         "ddhost: scan stopped at the user's request at polling address 1, 1 of 64 addresses polled; answered: 0\n"},
        {{"connect", "--scan", "5-9"}, 1,
         "ddhost: scan stopped at the user's request at polling address 5, 0 of 5 addresses polled; answered: none\n"},
        {{"connect"}, 1,
         "ddhost: connect stopped at the user's request before reading Status group 1, Status group 2 and 2 more (command 48)\n"},
        {{"upload", "--out", path}, 3, "ddhost: upload stopped after "},
        {{"read", "manu_salinity"}, 1, "ddhost: read stopped after 0 of "},
    };
    for (const auto& c : cases) {
        // Labels each case with its command and first option, if any.
        SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
        const auto r = ddhostInterruptedAt(c.args, c.request);
        // 130 is the status expected after Ctrl-C.
        EXPECT_EQ(r.status, 130) << r.err;
        // rfind with position 0 is a prefix test: the last line must start with the case's text.
        // Upload and read give only a prefix because their counts depend on the device's data.
        EXPECT_EQ(lastLine(r.err).rfind(c.said, 0), 0u) << lastLine(r.err);
        EXPECT_NE(r.err.find("at the user's request"), std::string::npos) << lastLine(r.err);
    }
    // No case may leave the upload output file behind.
    EXPECT_FALSE(exists(path));
}

// Interrupting at request 10 must yield a count of 10 transactions, and the line must name the
// item and command about to be read.
TEST(CtrlC, AnInterruptedUploadNamesWhatItWasAboutToRead) {
    const auto path = temporary("interrupted-upload.json");
    const auto r = ddhostInterruptedAt({"upload", "--out", path}, 10);
    EXPECT_EQ(r.status, 130);
    EXPECT_TRUE(std::regex_match(lastLine(r.err),
                                 std::regex("ddhost: upload stopped after [0-9]+ of [0-9]+ items and 10 transactions: "
                                            "stopped at the user's request before reading .+ \\(command [0-9]+\\); " +
                                            path + " not written\n")))
        << lastLine(r.err);
}

// Values the device would not give: the file says so, and so does ddhost.
TEST(IncompleteUpload, ListsWhatIsMissingMarksTheFileAndExits1) {
    // Two busy answers to command 144 are absorbed by retries and the upload completes with 2
    // retries. Four exhaust the tries: 3 retries are counted and the reason gives 4 tries. A
    // refusal code makes the first member read fail at once, with no retry.
    const struct {
        std::string faults;
        std::uint8_t refusal; // a response code the device answers the first member read with; 0: none
        int status;
        std::size_t retries;
        std::string reason; // of the one value missing; empty: none is
    } cases[] = {
        {"busy:2@144", 0, 0, 2, ""},
        {"busy:4@144", 0, 1, 3, "command 144 answered response code 32 (busy) after 4 tries"},
        {"", 2, 1, 0, "command 144 answered response code 2 \"Option not available\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.faults + " " + std::to_string(c.refusal));
        // Makes the alter hook refuse only the first command-144 answer; later member reads are
        // answered normally.
        bool refused = false;
        ServedTransmitter::Setup setup;
        setup.faults = c.faults;
        setup.alter = [&](const sim::Request& request, sim::Answer& answer) {
            // Leaves the answer alone when no refusal is set, one was already given, or the
            // request is another command.
            if (c.refusal == 0 || refused || request.command != 144) return;
            refused = true;
            answer.responseCode = c.refusal;
            // The data is cleared so the answer carries only the refusal code.
            answer.data.clear();
        };
        ServedTransmitter served(setup);
        const auto path = temporary("incomplete.json");
        const auto r = ddhost({"upload", "--device", served.device(), "--out", path});
        EXPECT_EQ(r.status, c.status) << r.err;
        // The output file is written and parsed even when the upload is incomplete.
        const auto file = nlohmann::json::parse(std::ifstream(path));
        EXPECT_EQ(file["figures"]["retries"], c.retries);
        // The summary says " (N retries)" after "transactions" only when retries were made; with 2
        // retries it reads "transactions (2 retries)".
        EXPECT_NE(r.out.find("transactions" + (c.retries ? " (" + std::to_string(c.retries) + " retries)" : "")),
                  std::string::npos)
            << r.out;
        if (c.reason.empty()) {
            EXPECT_EQ(file["complete"], true);
            EXPECT_TRUE(file["unavailable"].empty());
            EXPECT_EQ(r.out.find("Unavailable:"), std::string::npos) << r.out;
            continue;
        }
        EXPECT_EQ(file["complete"], false);
        // ASSERT stops here so begin() below always points at an entry.
        ASSERT_EQ(file["unavailable"].size(), 1u) << file["unavailable"];
        // Each unavailable entry maps a variable name to its reason.
        const auto entry = file["unavailable"].begin();
        const std::string name = entry.key();
        const auto reason = entry.value();
        EXPECT_EQ(reason, c.reason);
        EXPECT_FALSE(file["values"].contains(name));
        // Parentheses and quotes in the reason are escaped so they match literally: "(busy)"
        // becomes "\(busy\)".
        EXPECT_TRUE(std::regex_search(r.out, std::regex("Unavailable:\n  [^\n]+ \\(" + name + "\\): " +
                                                        std::regex_replace(c.reason, std::regex("[()\"]"), "\\$&") +
                                                        "\nWrote " + path + ", incomplete: ")))
            << r.out;
        EXPECT_EQ(r.err, "ddhost: upload incomplete: 1 variable without value; " + path + " is marked incomplete\n");

        // The reader takes the mark and the reasons back.
        const auto menu = ddhost({"menu", "hot_key", "--from", path});
        EXPECT_EQ(menu.status, 0) << menu.err;
    }
}

// What a technician reads when the device is not there or stops answering:
// the address and the way to another, or the variables and the command.
TEST(FailedExchanges, NameWhatTheTechnicianKnows) {
    // Without --device, nothing answers at address 5 here; the message points to both --poll and
    // --scan.
    auto r = ddhost({"connect", "--poll", "5"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ddhost: no device answers at polling address 5: give its address with --poll N, or find it "
                     "with 'ddhost connect --scan'\n");

    r = ddhost({"connect", "--scan", "1-3"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ddhost: no device answers at any polling address from 1 to 3\n");

    // With --retries 1 the silent member read is tried twice, and the message counts that one
    // retry.
    ServedTransmitter silentToMembers(testing_support::withFaults("silent@144"));
    r = ddhost({"read", "--device", silentToMembers.device(), "manu_salinity", "--retries", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ddhost: read stopped after 0 of 2 items and 3 transactions (1 retry): the device did not "
                     "answer reading Salinity (command 144) after 2 tries\n");

    ServedTransmitter busyToMembers(testing_support::withFaults("busy@144"));
    // Only Salinity fails: Tag is still read and printed, yet the status is 1.
    r = ddhost({"read", "--device", busyToMembers.device(), "manu_salinity", "tag"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Salinity (manu_salinity): no value (command 144 answered response code 32 (busy) after 4 "
                         "tries)\nTag (tag): DO 1\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.err, "ddhost: 1 variable without value\n");
    // In JSON the reason stands under the values the device would not give.
    r = ddhost({"read", "--device", busyToMembers.device(), "manu_salinity", "tag", "--json"});
    EXPECT_EQ(r.status, 1);
    // Empty units and not_applicable are still written; the failed variable appears only under
    // unavailable.
    EXPECT_EQ(r.out, R"({"values":{"tag":"DO 1"},"units":{},"not_applicable":[],)"
                     R"("unavailable":{"manu_salinity":"command 144 answered response code 32 (busy) after 4 tries"}})"
                     "\n");
    EXPECT_EQ(r.err, "ddhost: 1 variable without value\n");
}

TEST(LinkOptions, RetriesPreamblesAndTheSecondaryMasterReachTheLine) {
    {
        // One silent answer: the default retries get past it, none do not.
        ServedTransmitter onceSilent(testing_support::withFaults("silent:1"));
        // With no retries the one silent answer ends the connect; with the default retries it
        // succeeds.
        EXPECT_EQ(ddhost({"connect", "--device", onceSilent.device(), "--retries", "0"}).status, 1);
        EXPECT_EQ(ddhost({"connect", "--device", onceSilent.device()}).status, 0);
    }
    auto r = ddhost({"connect", "--preambles", "9", "--secondary-master", "--trace-frames"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The first trace line is the first request sent.
    const auto request = r.err.substr(0, r.err.find('\n'));
    EXPECT_EQ(request.rfind("> STX secondary short 0 cmd 0 ", 0), 0u) << request;
    // --preambles 9 shows as nine FF bytes ahead of the rest of the frame.
    EXPECT_NE(request.find("| FF FF FF FF FF FF FF FF FF 02 00 "), std::string::npos) << request;
    // The answer line must also show the secondary-master address.
    EXPECT_NE(r.err.find("\n< ACK secondary short 0 cmd 0 "), std::string::npos) << r.err;

    const struct {
        std::vector<std::string> args;
        std::string error;
    } refused[] = {
        {{"connect", "--retries", "11"}, "ddhost: --retries: takes 0 to 10 further tries, not '11'\n"},
        {{"upload", "--retries", "-1"}, "ddhost: --retries: takes 0 to 10 further tries, not '-1'\n"},
        {{"read", "manu_mode", "--preambles", "4"}, "ddhost: --preambles: takes 5 to 20 preambles, not '4'\n"},
        {{"monitor", "--preambles", "x"}, "ddhost: --preambles: takes 5 to 20 preambles, not 'x'\n"},
        {{"connect", "--scan", "9-3"}, "ddhost: --scan takes polling addresses FIRST-LAST from 0 to 63, not '9-3'\n"},
        {{"connect", "--scan", "0-64"}, "ddhost: --scan takes polling addresses FIRST-LAST from 0 to 63, not '0-64'\n"},
    };
    // Each bad value is rejected with status 2 before any exchange; the trace names the offending
    // value.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.args.back());
        r = ddhost(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.error);
    }
    // Every device command's help must list all three link options.
    for (const char* command : {"connect", "upload", "read", "write", "download", "monitor", "run"}) {
        r = ddhost({command, "--help"});
        for (const char* option : {"--retries", "--preambles", "--secondary-master"})
            EXPECT_NE(r.out.find(option), std::string::npos) << command << " " << option;
    }
}

// Plain progress lines (off a terminal) count what the command really does.
TEST(Progress, LongDeviceCommandsShowTheirRealCounts) {
    const auto path = temporary("progress.json");
    auto r = ddhost({"upload", "--out", path});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::regex upload("upload: ([0-9]+)/([0-9]+) items, ");
    int lines = 0;
    // Counts the plain progress lines; off a terminal each update is written as its own line.
    for (std::sregex_iterator it(r.out.begin(), r.out.end(), upload), end; it != end; ++it, ++lines) {
        const auto done = std::stoi((*it)[1]), total = std::stoi((*it)[2]);
        // Each line shows work under way: at least one item done, fewer than all, out of more than
        // 100.
        EXPECT_GT(done, 0);
        EXPECT_LT(done, total);
        EXPECT_GT(total, 100);
    }
    // Exactly four progress lines are expected for this upload.
    EXPECT_EQ(lines, 4) << r.out;

    r = ddhost({"connect", "--scan"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("polling address 0: DO 1, device id 662316, status "), std::string::npos) << r.out;
    // The scan reports its count and current address on a progress line.
    EXPECT_NE(r.out.find("scan: 13/64 addresses, at polling address 13, "), std::string::npos) << r.out;
}

TEST(Progress, ShowsTheUnitAndWhereTheCommandIs) {
    std::ostringstream bar;
    // With true the report draws a bar: each update begins with \r and ESC[K, erasing the line
    // first.
    ddhost::ProgressReport progress(bar, true, "write", "variables");
    // One of three done; the bar is 24 characters, so 1/3 gives 8 '#' and 16 '.'.
    wb::SessionProgress step{1, 3, {}};
    step.figures.transactions = 6;
    step.figures.retries = 2;
    progress.update(step, "writing Salinity");
    progress.finish();
    // Only a prefix is checked; the line goes on after "0 bytes, ".
    EXPECT_EQ(bar.str().rfind("\r\033[Kwrite [########................] 1/3 variables, writing Salinity, "
                              "6 transactions (2 retries), 0 bytes, ",
                              0),
              0u)
        << bar.str();
}

} // namespace
