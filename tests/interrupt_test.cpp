// Cancelling a run at the terminal: the end of input and Ctrl-C.

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/access_codes.h"
#include "common/item_kind.h"
#include "support.h"
#include "tools/ddhost/cli.h"
#include "tools/ddhost/interrupt.h"
#include "tools/ddhost/terminal_input.h"
#include "workbench/builtins/interactive_builtins.h"
#include "workbench/menu_objects.h"

namespace {

using Lines = std::vector<std::string>;

// A pipe standing in for the terminal.
struct Pipe {
    // ends[0] is the read end handed to TerminalInput and ends[1] is the write end. -1 marks a
    // closed end, which the destructor skips.
    int ends[2];
    Pipe() { EXPECT_EQ(::pipe(ends), 0); }
    ~Pipe() {
        for (int end : ends)
            if (end >= 0) ::close(end);
    }
    // The whole text must go out in one write call; a short write fails the test rather than being
    // retried.
    void type(const std::string& text) { EXPECT_EQ(::write(ends[1], text.data(), text.size()), ssize_t(text.size())); }
    // Closing the write end lets the reader see end of input once the buffered text has been read.
    void endInput() {
        ::close(ends[1]);
        ends[1] = -1;
    }
};

// The sensor reset at a terminal, up to its wait for the device.
struct ResetAtTerminal {
    testing_support::DeclaredBench t;
    std::ostringstream out;
    // The same shared pointer is handed to the bench, and the test reads its transcript and abort
    // flag after the run.
    std::shared_ptr<wb::InteractiveBuiltins> service;

    // The whole method runs inside the constructor. When it returns, the transcript already holds
    // the run through its abort path. A default Wait is used when none is given.
    ResetAtTerminal(std::istream& in, wb::InteractiveBuiltins::Wait wait = {}) {
        service = std::make_shared<wb::InteractiveBuiltins>(t.bench, in, out, "en", std::move(wait));
        // Hands the builtins ddhost::takeInterrupt as their source of interrupts.
        service->setInterrupts(ddhost::takeInterrupt);
        t.bench.setBuiltins(service);
        t.bench.server().ExecuteMethodBody(t.bench.kernel(), t.bench.model(), "meth_sensor_reset",
                                           t.bench.find<wb::MethodObject>("meth_sensor_reset", dd::kMethod), false);
    }
    // From the wait on, without the masks: the cancelled delay, then the
    // abort method.
    Lines fromTheWait() const {
        Lines lines;
        // seen latches at the first DelayWithMessage line and stays true. Every later line is kept
        // too, except operations whose name contains "Mask".
        bool seen = false;
        for (const auto& line : service->transcript()) {
            const std::string operation = line[0];
            seen = seen || operation == "Builtins.DelayWithMessage";
            if (seen && operation.find("Mask") == std::string::npos) lines.push_back(line.dump());
        }
        return lines;
    }
};

// Both cancel tests expect these lines: the delay, an abort request, meth_abort_reset with its
// assignments and the code shown as "***", a send that yields -3, then the request and abort
// method again.
const Lines kAbortedWait = {
    R"(["Builtins.DelayWithMessage",2,"Please wait|de|Bitte warten",[],1])",
    R"(["Builtins.AbortRequested",true])",
    R"(["Builtins.AbortMethods",["meth_abort_reset"]])",
    R"(["Builtins.AssignInteger","manu_alarm_enable_code","***",0])",
    R"(["Builtins.AssignCode","variable_array_main_index",137,0])",
    R"(["Builtins.AssignCode","unit_none",251,0])",
    R"(["Builtins.SendTransactionWithStatus",145,1,[0,0,0],-3])",
    R"(["Builtins.AbortRequested",true])",
    R"(["Builtins.AbortMethods",["meth_abort_reset"]])",
};

TEST(CancelAtTerminal, TheEndOfInputCancelsADelayAndTheRunFollowsItsAbortPath) {
    // The stream holds only the code. After the code is read the stream is at its end, and that is
    // what cancels the later delay.
    std::istringstream in(std::to_string(dd::accessCodes().unlock) + "\n");
    ResetAtTerminal reset(in);
    EXPECT_EQ(reset.fromTheWait(), kAbortedWait);
    EXPECT_TRUE(reset.service->abortWasRequested());
}

TEST(CancelAtTerminal, CtrlCCancelsTheDelayUnderWayAndTheRunFollowsItsAbortPath) {
    // The catcher must exist before the raise. Otherwise SIGINT takes its default action and ends
    // the test process.
    ddhost::InterruptCatcher catcher;
    Pipe terminal;
    terminal.type(std::to_string(dd::accessCodes().unlock) + "\n");
    ddhost::TerminalInput input(terminal.ends[0]);
    // The wait raises SIGINT itself, so the interrupt lands at a fixed point during the delay
    // instead of depending on timing.
    ResetAtTerminal reset(input.stream(), [&](std::int32_t seconds) {
        std::raise(SIGINT); // pressed while the message shows
        return input.wait(seconds);
    });
    EXPECT_EQ(reset.fromTheWait(), kAbortedWait);
    // A false result shows the cancelled wait consumed the interrupt and did not leave it pending.
    EXPECT_FALSE(ddhost::takeInterrupt()) << "the cancelled dialog took it";
}

TEST(CancelAtTerminal, CtrlCCancelsTheEntryUnderWayAndASend) {
    testing_support::DeclaredBench t;
    Pipe terminal;
    terminal.type("37\n");
    ddhost::TerminalInput input(terminal.ends[0]);
    std::ostringstream out;
    wb::InteractiveBuiltins service(t.bench, input.stream(), out);
    service.setInterrupts(ddhost::takeInterrupt);

    // emplace on the optional destroys the old catcher and installs a fresh one for the second
    // SIGINT.
    std::optional<ddhost::InterruptCatcher> catcher;
    catcher.emplace();
    std::raise(SIGINT);
    std::int32_t local = 5;
    // The pending interrupt makes the entry return 1 and leaves local at 5. The typed 37 stays
    // buffered in the pipe.
    EXPECT_EQ(service.GetLocalVariableValue("Code", {}, local), 1);
    EXPECT_EQ(local, 5);
    EXPECT_TRUE(service.abortWasRequested());
    // What was typed stays for the next dialog.
    EXPECT_EQ(service.GetLocalVariableValue("Code", {}, local), 0);
    EXPECT_EQ(local, 37);

    wb::ScriptedBuiltins scripted(t.bench, wb::Script{});
    scripted.setInterrupts(ddhost::takeInterrupt);
    catcher.emplace(); // each catcher catches one Ctrl-C
    std::raise(SIGINT);
    // The cancelled send returns -3, the same value the transcript shows for
    // SendTransactionWithStatus.
    EXPECT_EQ(scripted.SendCommand(0, nullptr), -3);
    EXPECT_TRUE(scripted.abortWasRequested());
    EXPECT_EQ(scripted.SendCommand(0, nullptr), 0) << "one Ctrl-C, one cancel";
}

TEST(CancelAtTerminal, ASecondCtrlCEndsTheProcess) {
    // This runs in a child process. The first raise is caught, and the second must end the child
    // by SIGINT before exit(0) is reached.
    EXPECT_EXIT(
        {
            ddhost::InterruptCatcher catcher;
            std::raise(SIGINT);
            std::raise(SIGINT);
            std::exit(0);
        },
        testing::KilledBySignal(SIGINT), "");
}

// ddhost at a real terminal: the user types the code, then presses Ctrl-C
// while the reset waits for the device. Whenever the Ctrl-C lands, the run
// ends through its abort method and writes its transcript.
TEST(CancelAtTerminal, CtrlCAtATerminalEndsTheRunThroughItsAbortPath) {
    // The transcript goes to a fixed path in the temp folder. It is removed first, so a file left
    // by an earlier run cannot satisfy the checks.
    const auto transcript = std::filesystem::temp_directory_path() / "interrupt_test_terminal.jsonl";
    std::filesystem::remove(transcript);
    int terminal = -1;
    // forkpty gives the child a pseudo-terminal as its standard streams, and gives the parent the
    // master side in terminal.
    const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child < 0) GTEST_SKIP() << "no pseudo-terminal here: " << std::strerror(errno);
    if (child == 0) {
        // The child runs the real ddhost command line. It leaves with _exit, so the forked copy
        // runs no atexit handlers or test teardown.
        const int status =
            ddhost::run({"run", "meth_sensor_reset", "--transcript", transcript.string()}, std::cout, std::cerr);
        std::cout.flush();
        ::_exit(status);
    }
    std::string shown;
    // Reads what ddhost shows until the text appears or the terminal closes.
    const auto showsUp = [&](const std::string& text) {
        char buffer[256];
        while (shown.find(text) == std::string::npos) {
            pollfd ready{terminal, POLLIN, 0};
            if (::poll(&ready, 1, 60'000) <= 0) return false; // a stuck run, not a slow one
            const auto n = ::read(terminal, buffer, sizeof buffer);
            // A read of 0 or less means nothing more can come from the terminal.
            if (n <= 0) return false;
            shown.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    };
    const std::string code = std::to_string(dd::accessCodes().unlock) + "\n";
    // The test waits for "Value" before typing, so the code answers the prompt. "Please wait"
    // shows the delay has begun.
    EXPECT_TRUE(showsUp("Value")) << shown;
    EXPECT_EQ(::write(terminal, code.data(), code.size()), ssize_t(code.size()));
    EXPECT_TRUE(showsUp("Please wait")) << shown;
    // Byte 0x03 written to the master side is turned into SIGINT for the child by the terminal, as
    // a key press would be.
    EXPECT_EQ(::write(terminal, "\x03", 1), 1);
    // The result is ignored. This drains the child's output until the terminal closes or the poll
    // times out, before waitpid.
    showsUp("the end of the output");
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(terminal);
    ASSERT_TRUE(WIFEXITED(status)) << shown;
    EXPECT_EQ(WEXITSTATUS(status), 3) << shown;

    std::ifstream in(transcript);
    Lines lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // The transcript must hold the masked assignment made on the abort path and end with its
    // AbortMethods line.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(std::find(lines.begin(), lines.end(), R"(["Builtins.AssignInteger","manu_alarm_enable_code","***",0])"),
              lines.end());
    EXPECT_EQ(lines.back(), R"(["Builtins.AbortMethods",["meth_abort_reset"]])");
    std::filesystem::remove(transcript);
}

TEST(TerminalInput, AWaitEndsEarlyOnlyAtTheEndOfInput) {
    {
        Pipe terminal;
        ddhost::TerminalInput input(terminal.ends[0]);
        // A zero-second wait with nothing typed returns true, the normal end of a wait.
        EXPECT_TRUE(input.wait(0));
        terminal.type("typed during the wait\n");
        terminal.endInput();
        // Text typed during the wait is ignored. Only the closed input makes the wait return
        // false, even when 60 seconds are asked.
        EXPECT_FALSE(input.wait(60));
    }
    {
        Pipe terminal;
        terminal.type("1\n2\n");
        ddhost::TerminalInput input(terminal.ends[0]);
        std::string line;
        ASSERT_TRUE(std::getline(input.stream(), line));
        EXPECT_EQ(line, "1");
        terminal.endInput();
        // After end of input the buffered "2" line is dropped, so the next getline finds nothing.
        EXPECT_FALSE(input.wait(60)) << "typed ahead: dropped";
        EXPECT_FALSE(std::getline(input.stream(), line));
    }
}

} // namespace
