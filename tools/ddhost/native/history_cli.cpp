/*
 * Adds `history verify`, which walks the store's chain of records and reports whether it is
 * intact, as one text line or as a JSON object. The exit status is 0 for an intact chain and 1 for
 * a broken chain or an unreadable store. A bad store spec is a UsageError.
 */
#include "tools/ddhost/native/history_cli.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "store/history_store.h"
#include "tools/ddhost/history.h"
#include "workbench/input_text.h"

namespace ddhost {

namespace {

// The name used for the JSON "fault" member. None, and any value outside the listed enumerators,
// give "none".
std::string_view faultName(store::ChainCheck::Fault fault) {
    switch (fault) {
    case store::ChainCheck::Fault::Changed: return "changed";
    case store::ChainCheck::Fault::Removed: return "removed";
    case store::ChainCheck::Fault::Inserted: return "inserted";
    case store::ChainCheck::Fault::None: break;
    }
    return "none";
}

// Opens the store itself rather than through openHistoryStore. A StoreError from opening or from
// verify is therefore printed as one line to diagnostics and returns 1, rather than being thrown
// as an OutputError.
int verifyCommand(const Options& options, std::ostream& out) {
    std::unique_ptr<store::HistoryStore> history;
    store::ChainCheck check;
    try {
        history = store::openStore(store::storeSpec(options.store));
        check = history->verify();
    } catch (const store::StoreSpecError& e) {
        throw wb::UsageError(e.what());
    } catch (const store::StoreError& e) {
        *options.diagnostics << "ddhost: " << e.what() << "\n";
        return 1;
    }
    // The JSON carries "fault" and the first bad "record" only when the chain is not intact.
    if (options.json) {
        nlohmann::json report{{"store", history->name()},
                              {"intact", check.intact()},
                              {"records", check.records},
                              {"message", check.message}};
        if (!check.intact()) {
            report["fault"] = faultName(check.fault);
            report["record"] = check.firstBad;
        }
        out << report.dump() << "\n";
    } else {
        out << history->name() << ": " << check.message << "\n";
    }
    return check.intact() ? 0 : 1;
}

} // namespace

// `history` is the parent command, and `verify` is added under it with only --store and --json.
// The one pair returned ties verify to verifyCommand.
std::vector<std::pair<CLI::App*, CommandFunction>> addHistoryVerify(CLI::App& history, Options& options) {
    auto* verify = history.add_subcommand("verify", "Check that no record was changed, removed or inserted");
    addHistoryOptions(*verify, options, HistoryUse::None);
    verify->add_flag("--json", options.json, "Print the result as one JSON object");
    verify->footer("Walks the store's chain of records from the first: each record carries a SHA-256 over\n"
                   "its content and the hash of the record before it. Prints that the chain is intact, or\n"
                   "names the first record that was changed, removed or inserted.\n"
                   "Without --store: DDHOST_STORE, else the default file\n"
                   "$XDG_DATA_HOME/ddhost/history.db (~/.local/share/ddhost/history.db).\n\n"
                   "Exit status: 0 the chain is intact, 1 it is broken or the store cannot be read,\n"
                   "2 bad input.");
    return {{verify, verifyCommand}};
}

} // namespace ddhost
