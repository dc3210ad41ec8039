#pragma once

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testing_support {

// Whether this machine gives out pseudo-terminals.
inline bool pseudoTerminals() {
    const int probe = posix_openpt(O_RDWR | O_NOCTTY);
    if (probe < 0) return false;
    close(probe);
    return true;
}

// `ddhost sim --pty` as a second process, with the arguments given after
// those: its first line of output, and SIGTERM when the test is done with it,
// failed or not. It writes nothing into the test's own output, so that no
// runner waits on it.
class SimulatorProcess {
public:
    // With an error file, its standard error (a frame trace) goes there.
    explicit SimulatorProcess(const std::vector<std::string>& arguments = {}, const std::string& errorFile = "") {
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.empty() ? "/dev/null" : errorFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> args = {DD_DDHOST, "sim", "--pty"};
        args.insert(args.end(), arguments.begin(), arguments.end());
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

    // The exit status after the signal; -1 where it did not start.
    int stop(int signal = SIGTERM) {
        if (!pid_) return -1;
        kill(pid_, signal);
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
