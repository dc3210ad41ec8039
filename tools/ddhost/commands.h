#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "host/variant.h"
#include "workbench/workbench.h"

namespace ddhost {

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

} // namespace ddhost
