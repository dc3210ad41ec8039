// The README's marked examples, run in order as a reader would run them: its
// files written, its commands run (each exiting as its comment says, 0 where
// it says nothing), the files they write compared. NN stands for the unlock
// code.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

#include "common/access_codes.h"
#include "ddhost_process.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ddhost;

struct Example {
    std::string kind;   // file, commands, output (the whole file) or excerpt (lines of it)
    std::string name;   // of the file
    std::string text;   // the block that follows the mark
    std::size_t line;   // of the mark in the README
};

// Reads the README into lines. For each line that wholly matches a mark, it takes the lines
// between the next two fences as the text. A missing README gives no lines and so no examples.
std::vector<Example> markedExamples(const std::string& readme) {
    // regex_match needs the whole line to match, so indented marks or marks with trailing text are
    // not taken. The name is empty when the mark has no ': name'.
    static const std::regex mark(R"(<!-- example (file|commands|output|excerpt)(?:: (\S+))? -->)");
    std::ifstream in(readme);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Gives the first index at or after from whose line starts with three backticks, or
    // lines.size() when there is none.
    const auto fence = [&](std::size_t from) {
        while (from < lines.size() && lines[from].rfind("```", 0) != 0) ++from;
        return from;
    };
    std::vector<Example> examples;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::smatch m;
        if (!std::regex_match(lines[i], m, mark)) continue;
        // The line number is one-based for failure messages.
        Example example{m[1], m[2], "", i + 1};
        // The block runs from the first fence after the mark to the next fence. If either fence is
        // missing, end is lines.size() and the text runs to the end of the README.
        const auto end = fence(fence(i) + 1);
        for (auto j = fence(i) + 1; j < end; ++j) example.text += lines[j] + "\n";
        examples.push_back(std::move(example));
        // Scanning resumes past the closing fence, so a mark written inside a block is never taken
        // as a mark.
        i = end;
    }
    return examples;
}

// Replaces each standalone NN with the unlock code in two digits, so a code of 7 gives '07'. The
// \b anchors leave an NN inside a longer word unchanged.
std::string withUnlockCode(const std::string& text) {
    char code[8];
    std::snprintf(code, sizeof code, "%02d", static_cast<int>(dd::accessCodes().unlock));
    return std::regex_replace(text, std::regex(R"(\bNN\b)"), code);
}

// One command a line, continued by a trailing backslash; a comment after '#'.
struct Command {
    // Words of the command, with the comment cut off and NN replaced.
    std::vector<std::string> words;
    // The exit status the comment asks for as '(exit N)'; 0 otherwise.
    int status = 0;
    // The joined line as written, used in failure messages.
    std::string text;
};

// Continued lines are joined with the backslash dropped and no space added. Lines with no words,
// such as blank ones, give no command.
std::vector<Command> commandsOf(const std::string& block) {
    static const std::regex exitStatus(R"(\(exit (\d+)\))");
    std::vector<Command> commands;
    std::istringstream in(block);
    std::string joined;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\\') {
            joined += line.substr(0, line.size() - 1);
            continue;
        }
        joined += line;
        Command command;
        command.text = joined;
        // A '#' begins a comment only after a space, so a '#' inside a word stays part of the
        // command.
        const auto hash = joined.find(" #");
        std::smatch m;
        const std::string comment = hash == std::string::npos ? "" : joined.substr(hash);
        // For example, '# refused (exit 2)' sets status 2.
        if (std::regex_search(comment, m, exitStatus)) command.status = std::stoi(m[1]);
        std::istringstream words(withUnlockCode(joined.substr(0, hash)));
        for (std::string word; words >> word;) command.words.push_back(word);
        if (!command.words.empty()) commands.push_back(std::move(command));
        joined.clear();
    }
    return commands;
}

// A missing file reads as empty text, so an output check against it fails instead of throwing.
std::string contentOf(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ReadmeExamples, RunInOrderAsWritten) {
    const auto examples = markedExamples(std::string(DD_TEST_DATA) + "/../../README.md");
    ASSERT_FALSE(examples.empty()) << "the README marks no examples";

    // The process id keeps parallel runs apart, and remove_all clears a folder left by an earlier
    // run with the same id.
    const fs::path folder = fs::temp_directory_path() / ("readme-examples-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    // Moves into the folder so the examples' file names resolve there, and moves back on every
    // exit from the test, including an ASSERT's early return.
    struct InFolder {
        fs::path before = fs::current_path();
        explicit InFolder(const fs::path& folder) { fs::current_path(folder); }
        ~InFolder() { fs::current_path(before); }
    } inFolder(folder);

    std::unique_ptr<testing_support::DdhostProcess> simulator;
    for (const auto& example : examples) {
        const std::string where = "README.md:" + std::to_string(example.line);
        if (example.kind == "file") {
            std::ofstream(example.name) << withUnlockCode(example.text);
        } else if (example.kind == "output") {
            EXPECT_EQ(contentOf(example.name), example.text) << where;
        } else if (example.kind == "excerpt") {
            // The leading newline lets the first line be found by the same '\n' + line + '\n'
            // search as the others.
            const std::string content = "\n" + contentOf(example.name);
            std::istringstream lines(example.text);
            for (std::string line; std::getline(lines, line);)
                EXPECT_NE(content.find("\n" + line + "\n"), std::string::npos) << where << ": " << line;
        } else {
            for (auto command : commandsOf(example.text)) {
                ASSERT_EQ(command.words.front(), "ddhost") << where << ": " << command.text;
                command.words.erase(command.words.begin());
                // 'sim --pty' keeps serving, so it is started as a process alongside the later
                // commands rather than run to its end.
                const bool serves = command.words.size() > 1 && command.words[0] == "sim" && command.words[1] == "--pty";
                if (serves && !testing_support::pseudoTerminals()) break; // and what talks to it
                if (serves) {
                    simulator = std::make_unique<testing_support::DdhostProcess>(command.words);
                    // The simulator's first line is the terminal it serves on. Later words
                    // '/dev/pts/N' are replaced by it.
                    ASSERT_EQ(simulator->firstLine().rfind("/dev/pts/", 0), 0u) << where << ": " << command.text;
                    continue;
                }
                for (auto& word : command.words)
                    if (simulator) word = std::regex_replace(word, std::regex("/dev/pts/N"), simulator->firstLine());
                const auto result = ddhost(command.words);
                EXPECT_EQ(result.status, command.status) << where << ": " << command.text << "\n" << result.err;
            }
            // Each block's simulator ends with the block, including after the break.
            simulator.reset();
        }
    }
    fs::remove_all(folder);
}

} // namespace
