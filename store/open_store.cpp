#include <cstdlib>
#include <filesystem>

#include "store/history_store.h"
#include "store/postgres_connection.h"
#include "store/sql_store.h"
#include "store/sqlite_connection.h"

namespace store {

namespace {

constexpr std::string_view kSqlitePrefix = "sqlite:";

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool isPostgres(std::string_view spec) { return startsWith(spec, "postgresql://") || startsWith(spec, "postgres://"); }

// The connection string as shown: a password in it replaced by ***.
std::string withoutPassword(std::string spec) {
    // An empty or reversed span is left alone, so "user:@host" keeps its text as is.
    const auto hide = [&](std::size_t from, std::size_t to) {
        if (from < to) spec.replace(from, to - from, "***");
    };
    const auto authority = spec.find("://") + 3;
    const auto authorityEnd = std::min(spec.find_first_of("/?", authority), spec.size());
    if (const auto at = spec.rfind('@', authorityEnd); at != std::string::npos && at >= authority)
        if (const auto colon = spec.find(':', authority); colon < at) hide(colon + 1, at);
    // Keyword-style passwords are masked too, e.g. "?password=pw&sslmode=require" hides "pw" up to
    // the next '&' or the end of the text.
    for (auto key = spec.find("password="); key != std::string::npos; key = spec.find("password=", key + 1)) {
        const auto value = key + std::string_view("password=").size();
        hide(value, std::min(spec.find('&', value), spec.size()));
    }
    return spec;
}

// A relative XDG_DATA_HOME is ignored in favour of HOME, and an empty HOME counts as unset.
std::filesystem::path defaultFile() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && std::filesystem::path(data).is_absolute()) return std::filesystem::path(data) / "ddhost" / "history.db";
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        throw StoreSpecError("no default history store: HOME and XDG_DATA_HOME are "
                             "unset; give --store");
    return std::filesystem::path(home) / ".local" / "share" / "ddhost" / "history.db";
}

} // namespace

std::unique_ptr<HistoryStore> openStore(const std::string& spec) {
    std::string name;
    try {
        // A bare "sqlite:" with no path is not taken as SQLite and falls through to the spec
        // error.
        if (startsWith(spec, kSqlitePrefix) && spec.size() > kSqlitePrefix.size()) {
            name = spec;
            return sqlStore(openSqlite(spec.substr(kSqlitePrefix.size())), name);
        }
        if (isPostgres(spec)) {
            name = withoutPassword(spec);
            return sqlStore(openPostgres(spec), name);
        }
    } catch (const StoreError& e) {
        // Messages starting "the history store " (the newer-schema refusal) or "cannot " (from
        // guarded operations) already name the store and pass on unchanged. Others, such as a
        // failed connection, get the store's name put in front.
        const std::string message = e.what();
        if (startsWith(message, "the history store ") || startsWith(message, "cannot ")) throw;
        throw StoreError("cannot open the history store " + name + ": " + message);
    }
    throw StoreSpecError("unknown history store \"" + spec + "\": give sqlite:PATH or postgresql://...");
}

std::string storeSpec(const std::string& given) {
    if (!given.empty()) return given;
    // An empty DDHOST_STORE counts as unset.
    if (const char* fromEnvironment = std::getenv("DDHOST_STORE"); fromEnvironment && *fromEnvironment)
        return fromEnvironment;
    return std::string(kSqlitePrefix) + defaultFile().string();
}

} // namespace store
