#include "tools/ddhost/native/history_cli.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "store/history_store.h"
#include "workbench/input_text.h"

namespace ddhost {

namespace {

std::string givenStore;

std::string_view faultName(store::ChainCheck::Fault fault) {
    switch (fault) {
    case store::ChainCheck::Fault::Changed: return "changed";
    case store::ChainCheck::Fault::Removed: return "removed";
    case store::ChainCheck::Fault::Inserted: return "inserted";
    case store::ChainCheck::Fault::None: break;
    }
    return "none";
}

int verifyCommand(const Options& options, std::ostream& out) {
    std::unique_ptr<store::HistoryStore> history;
    store::ChainCheck check;
    try {
        history = store::openStore(store::storeSpec(givenStore));
        check = history->verify();
    } catch (const store::StoreSpecError& e) {
        throw wb::UsageError(e.what());
    } catch (const store::StoreError& e) {
        *options.diagnostics << "ddhost: " << e.what() << "\n";
        return 1;
    }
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

const std::string& historyStoreGiven() { return givenStore; }

std::vector<std::pair<CLI::App*, CommandFunction>> addHistoryCommands(CLI::App& app, Options& options) {
    givenStore.clear(); // a new command line
    auto* history = app.add_subcommand("history", "The device history this host recorded, and its check");
    history
        ->add_option("--store", givenStore,
                     "The history store: sqlite:PATH or a PostgreSQL connection "
                     "string postgresql://... "
                     "(default: DDHOST_STORE, else "
                     "sqlite:$XDG_DATA_HOME/ddhost/history.db)")
        ->type_name("SPEC");
    history->require_subcommand(1);

    auto* verify = history->add_subcommand("verify", "Check that no record was changed, removed or inserted");
    verify->fallthrough(); // --store may come after verify
    verify->add_flag("--json", options.json, "Print the result as one JSON object");
    verify->footer("Walks the store's chain of records from the first: each record carries "
                   "a SHA-256 over\n"
                   "its content and the hash of the record before it. Prints that the chain "
                   "is intact, or\n"
                   "names the first record that was changed, removed or inserted.\n"
                   "Without --store: DDHOST_STORE, else the default file\n"
                   "$XDG_DATA_HOME/ddhost/history.db (~/.local/share/ddhost/history.db).\n\n"
                   "Exit status: 0 the chain is intact, 1 it is broken or the store cannot "
                   "be read,\n"
                   "2 bad input.");
    return {{verify, verifyCommand}};
}

} // namespace ddhost
