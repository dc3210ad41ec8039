#pragma once

#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

extern char** environ;

namespace testing_support {

// Whether this machine hands out pseudo-terminals at all.
inline bool havePseudoTerminals() {
    const int probe = posix_openpt(O_RDWR | O_NOCTTY);
    if (probe < 0) return false;
    close(probe);
    return true;
}

// `ddhost sim --pty ...` as a second process: its first line of output, and
// SIGTERM when the test is done with it, failed or not. It writes nothing
// into the test's own output, so that no runner waits on it.
class SimulatorProcess {
public:
    // args: what follows "ddhost" on its command line.
    explicit SimulatorProcess(std::vector<std::string> args) {
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        args.insert(args.begin(), DD_DDHOST);
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, DD_DDHOST, &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        char c = 0;
        pollfd p{out[0], POLLIN, 0};
        while (pid_ && poll(&p, 1, 5000) > 0 && read(out[0], &c, 1) == 1 && c != '\n') firstLine_ += c;
        close(out[0]);
    }
    ~SimulatorProcess() { stop(); }
    SimulatorProcess(const SimulatorProcess&) = delete;
    SimulatorProcess& operator=(const SimulatorProcess&) = delete;

    const std::string& firstLine() const { return firstLine_; }

    // The exit status after SIGTERM; -1 where it did not start.
    int stop() {
        if (!pid_) return -1;
        kill(pid_, SIGTERM);
        int status = -1;
        waitpid(pid_, &status, 0);
        pid_ = 0;
        return status;
    }

private:
    pid_t pid_ = 0;
    std::string firstLine_;
};

} // namespace testing_support
