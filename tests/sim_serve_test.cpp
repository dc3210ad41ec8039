// The simulated transmitter served on a pseudo-terminal, as `ddhost sim
// --pty` serves it: its device file, its signals and the pace of its line.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <span>
#include <thread>

#include "hart/frame.h"
#include "hart/frame_receiver.h"
#include "ports/posix_port.h"
#include "sim_process.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A folder of the test's own, gone at its end.
struct Folder {
    // The name joins the process id and the running test's name, so runs in separate processes, or
    // tests with different names, get folders of their own.
    fs::path path = fs::temp_directory_path() /
        ("ddhost-sim-" + std::to_string(getpid()) + "-" +
         testing::UnitTest::GetInstance()->current_test_info()->name());
    Folder() { fs::create_directories(path); }
    ~Folder() {
        std::error_code ignored;
        // Write permission goes back onto the read-only subfolder first, or remove_all could not
        // delete what lies inside it. Both steps ignore errors, since most tests never make that
        // subfolder.
        fs::permissions(path / "read-only", fs::perms::owner_all, ignored);
        fs::remove_all(path, ignored);
    }
};

// The host's end of the simulator's pseudo-terminal, at the level of bytes.
class LineEnd {
public:
    // The port opens here, so a LineEnd can be used as soon as it exists; path is the terminal
    // named on the simulator's first line of output.
    explicit LineEnd(const std::string& path) : port_(path, ports::Line::PseudoTerminal) { port_.open(); }

    void send(std::span<const std::uint8_t> bytes) { port_.write(bytes); }
    void send(const hart::Frame& frame) { send(hart::encodeFrame(frame).value()); }

    // The whole frames heard until the line has been quiet for that long
    // after the last byte (or, with nothing heard, since the start).
    std::vector<hart::FrameReceiver::Event> listen(hart::LinkTime quiet) {
        std::vector<hart::FrameReceiver::Event> frames;
        std::array<std::uint8_t, 64> buffer{};
        // Each read waits until quiet past the present moment, so the deadline moves on with every
        // batch of bytes heard; a read of zero ends the loop. Bytes go to the receiver one at a
        // time, and events with a link fault are dropped, leaving only whole frames.
        while (const std::size_t n = port_.read(buffer, port_.now() + quiet))
            for (std::size_t i = 0; i < n; ++i)
                for (const auto& event : receiver_.push(buffer[i]))
                    if (event.fault == hart::LinkFault::None) frames.push_back(event);
        return frames;
    }

private:
    ports::PosixPort port_;
    hart::FrameReceiver receiver_;
};

// Without `to` the frame carries no unique address, as for command 0, which is sent before the
// device's address is known.
hart::Frame request(std::uint8_t command, std::optional<hart::LongAddress> to = std::nullopt) {
    hart::Frame frame;
    frame.address.unique = to;
    frame.command = command;
    return frame;
}

// Each bad device path must end the simulator before it serves: status 2, nothing on standard
// output, one error line that begins with the file's path, and no lock file left beside it.
TEST(SimOnAPseudoTerminal, RefusesADeviceFileItCouldNotWriteBeforeServing) {
    Folder folder;
    std::ofstream(folder.path / "plain.txt") << "a file\n";
    fs::create_directory(folder.path / "read-only");
    fs::permissions(folder.path / "read-only", fs::perms::owner_read | fs::perms::owner_exec);
    struct Case {
        const char* what;
        fs::path file;
        std::string error;
    };
    const Case cases[] = {
        {"a missing folder", folder.path / "missing" / "device.json",
         "the folder '" + (folder.path / "missing").string() + "' does not exist"},
        {"a file for its folder", folder.path / "plain.txt" / "device.json", "is not a folder"},
        {"a folder for the file", folder.path, "is a folder"},
        {"a folder that takes no file", folder.path / "read-only" / "device.json", "its folder cannot be written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Whoever may write anywhere sees no read-only folder.
        if (c.file.parent_path() == folder.path / "read-only" && access(c.file.parent_path().c_str(), W_OK) == 0)
            continue;
        const auto r = testing_support::ddhost({"sim", "--pty", "--state", c.file.string()});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("ddhost: device file '" + c.file.string() + "': ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_FALSE(fs::exists(c.file.string() + ".lock"));
    }
}

// A negative pace, a word, a pace too large to accept, a fractional one and an empty device path;
// each is refused with status 2 and one line starting with the option's name.
TEST(SimOnAPseudoTerminal, BadOptionsAreOneLineAndExit2) {
    const std::vector<std::string> cases[] = {
        {"--pace", "-1"}, {"--pace", "fast"}, {"--pace", "200000"}, {"--pace", "1200.5"}, {"--state", ""},
    };
    for (const auto& options : cases) {
        SCOPED_TRACE(options[0] + " " + options[1]);
        std::vector<std::string> args = {"sim", "--pty"};
        args.insert(args.end(), options.begin(), options.end());
        const auto r = testing_support::ddhost(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("ddhost: " + options[0], 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

// The lock belongs to the serving process. While the first simulator runs, a second on the same
// file exits with status 1, which differs from the 2 of a bad option.
TEST(SimOnAPseudoTerminal, ASecondSimulatorOnTheSameFileIsRefusedWhileTheFirstServes) {
    if (!testing_support::pseudoTerminals()) GTEST_SKIP() << "no pseudo-terminal here";
    Folder folder;
    const std::string state = (folder.path / "device.json").string();
    {
        testing_support::SimulatorProcess first({"--state", state, "--pace", "0"});
        ASSERT_EQ(first.firstLine().rfind("/dev/pts/", 0), 0u) << first.firstLine();
        const auto second = testing_support::ddhost({"sim", "--pty", "--state", state, "--pace", "0"});
        EXPECT_EQ(second.status, 1);
        EXPECT_EQ(second.out, "");
        EXPECT_EQ(second.err, "ddhost: device file '" + state + "' is in use by another process\n");
        const int status = first.stop();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    // Once the first has stopped, its device file stays and its lock file is gone, so a new
    // simulator can take the same file.
    EXPECT_TRUE(fs::exists(state));
    EXPECT_FALSE(fs::exists(state + ".lock"));
    testing_support::SimulatorProcess next({"--state", state, "--pace", "0"});
    EXPECT_EQ(next.firstLine().rfind("/dev/pts/", 0), 0u) << "the lock went with the first";
}

TEST(SimOnAPseudoTerminal, EndsAtOnceOnSigtermWithADelayedReplyPending) {
    if (!testing_support::pseudoTerminals()) GTEST_SKIP() << "no pseudo-terminal here";
    Folder folder;
    const std::string state = (folder.path / "device.json").string();
    // By the test's own account, this fault answers command 0 at once but holds back the reply to
    // the next request for a minute.
    testing_support::SimulatorProcess simulator({"--state", state, "--pace", "0", "--faults", "delay:60s@1"});
    LineEnd line(simulator.firstLine());
    line.send(request(0));
    const auto identity = line.listen(500ms);
    ASSERT_EQ(identity.size(), 1u) << "command 0 is answered at once";
    line.send(request(1, hart::uniqueAddressOf(identity[0].frame.data)));
    std::this_thread::sleep_for(300ms); // the request is in, its reply a minute away

    const auto start = Clock::now();
    const int status = simulator.stop();
    // The stop must not wait out the pending reply: ten seconds is far under the minute that reply
    // would take.
    EXPECT_LT(Clock::now() - start, 10s);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(fs::exists(state));
}

// At the default pace of 1200 bit/s a reply takes the time of its characters
// on the line, and a request with a pause inside it is not answered.
TEST(SimOnAPseudoTerminal, KeepsThePaceOfTheLine) {
    if (!testing_support::pseudoTerminals()) GTEST_SKIP() << "no pseudo-terminal here";
    testing_support::SimulatorProcess simulator;
    LineEnd line(simulator.firstLine());
    const auto whole = hart::encodeFrame(request(0)).value();
    const std::span<const std::uint8_t> bytes(whole);
    // The first request goes out with a 500 ms pause before its last byte, which breaks it. The
    // second, sent whole, must be the only one answered.
    line.send(bytes.first(bytes.size() - 1));
    std::this_thread::sleep_for(500ms);
    line.send(bytes.last(1));

    const auto start = Clock::now();
    line.send(bytes);
    const auto replies = line.listen(1s);
    // listen waits one quiet second after the last byte before it returns, so that second comes
    // off the measured time.
    const auto took = Clock::now() - start - 1s;
    ASSERT_EQ(replies.size(), 1u) << "the request broken by the pause is not answered";
    // One character is 11 bits at 1200 bit/s, about 9.2 ms, so a reply of 20 bytes must take at
    // least about 183 ms.
    const auto character = std::chrono::duration<double>(11.0 / 1200);
    EXPECT_GE(took, replies[0].bytes.size() * character);
}

} // namespace
