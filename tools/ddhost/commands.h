#pragma once

#include <istream>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "host/variant.h"
#include "workbench/builtins/scripted_builtins.h"
#include "workbench/workbench.h"

namespace ddhost {

// An output that could not be written whole: exit status 1.
class WriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the user gave on the command line.
struct Options {
    std::vector<std::string> sets;
    std::vector<std::string> withouts;
    bool json = false;
    std::string language = "en";
    std::string iconsFolder;
    std::string kind;
    std::string name;
    std::string operation;
    std::string script;
    std::string transcript;
    std::string assignment;         // edit: VAR=VALUE
    std::istream* terminal = nullptr; // a person's input; dialogs are asked only there
};

using State = std::vector<std::pair<std::string, host::Variant>>;

// A freshly declared store with the user's values and withouts applied.
State prepare(wb::Workbench& bench, const Options& options);

int overviewCommand(std::ostream& out);
int infoCommand(const Options& options, std::ostream& out);
int itemsCommand(const Options& options, std::ostream& out);
int showCommand(const Options& options, std::ostream& out);
int exportCommand(const Options& options, std::ostream& out);
int callsCommand(const Options& options, std::ostream& out);
int menuCommand(const Options& options, std::ostream& out);
int runCommand(const Options& options, std::ostream& out);
int editCommand(const Options& options, std::ostream& out);

// Exit status of a method run that ended through its abort methods.
inline constexpr int kAborted = 3;

// The --script given, or none (every dialog cancelled).
wb::Script scriptOf(const Options& options);

// The builtins service of method runs: scripted with --script, asking the
// person at the terminal without one, and otherwise cancelling every dialog.
std::shared_ptr<wb::ScriptedBuiltins> methodService(wb::Workbench& bench, const Options& options,
                                                    std::ostream& out);

// Runs one method body with the service; true when it ran to its end, false
// when it ended through its abort methods. --transcript gets the service's
// lines so far also when the run fails.
class MethodRunner {
public:
    MethodRunner(wb::Workbench& bench, const Options& options, std::ostream& out);
    ~MethodRunner();
    MethodRunner(const MethodRunner&) = delete;
    MethodRunner& operator=(const MethodRunner&) = delete;

    bool run(const std::string& method);

private:
    wb::Workbench& bench_;
    std::shared_ptr<wb::ScriptedBuiltins> service_;
    std::string transcriptPath_;
};

} // namespace ddhost
