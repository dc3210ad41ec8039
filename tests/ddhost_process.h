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

// Whether this machine gives out pseudo-terminals.
inline bool pseudoTerminals() {
    const int probe = posix_openpt(O_RDWR | O_NOCTTY);
    if (probe < 0) return false;
    close(probe);
    return true;
}

// ddhost as a second process, such as `ddhost sim --pty`: the first line of
// the stream watched, its exit status, and SIGTERM when the test is done with
// it, failed or not. The other stream goes to a file where one is named,
// otherwise nowhere, so that no runner waits on it.
class DdhostProcess {
public:
    enum class Watch { Output, Errors };

    // args: what follows "ddhost" on its command line.
    explicit DdhostProcess(std::vector<std::string> args, Watch watch = Watch::Output,
                           const std::string& otherFile = "") {
        if (pipe(pipe_) != 0) return;
        const int watched = watch == Watch::Output ? STDOUT_FILENO : STDERR_FILENO;
        const int other = watch == Watch::Output ? STDERR_FILENO : STDOUT_FILENO;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, other, otherFile.empty() ? "/dev/null" : otherFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, pipe_[1], watched);
        posix_spawn_file_actions_addclose(&actions, pipe_[0]);
        args.insert(args.begin(), DD_DDHOST);
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, DD_DDHOST, &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        close(pipe_[1]);
    }
    ~DdhostProcess() {
        stop();
        close(pipe_[0]);
    }
    DdhostProcess(const DdhostProcess&) = delete;
    DdhostProcess& operator=(const DdhostProcess&) = delete;

    // Up to its end; empty where the process ends first. Read once, then kept.
    const std::string& firstLine() {
        char c = 0;
        pollfd p{pipe_[0], POLLIN, 0};
        while (!lineRead_ && pid_ && poll(&p, 1, 60000) > 0 && read(pipe_[0], &c, 1) == 1 && c != '\n')
            firstLine_ += c;
        lineRead_ = true;
        return firstLine_;
    }

    // Waits for its end: the exit code, -1 where it did not exit by itself.
    int exitCode() {
        int status = -1;
        if (pid_) waitpid(pid_, &status, 0);
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Its process id; 0 where it did not start or has been waited for.
    pid_t pid() const { return pid_; }

    // The wait status after the signal; -1 where it did not start or has ended.
    int stop(int signal = SIGTERM) {
        if (!pid_) return -1;
        kill(pid_, signal);
        int status = -1;
        waitpid(pid_, &status, 0);
        pid_ = 0;
        return status;
    }

    // What it wrote after its first line: call once it has ended.
    std::string rest() {
        std::string text;
        char buffer[256];
        for (ssize_t n; (n = read(pipe_[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
        return text;
    }

private:
    int pipe_[2] = {-1, -1};
    pid_t pid_ = 0;
    std::string firstLine_;
    bool lineRead_ = false;
};

} // namespace testing_support
