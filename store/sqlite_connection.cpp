/*
 * Opens a SQLite database file as a SqlConnection and runs every statement through one query
 * method. The constructor creates the parent folder, opens the file read-write, creating it if
 * needed, sets a busy time-out, and switches to WAL journaling with full sync; on any failure it
 * closes the handle itself before throwing. query rewrites $N placeholders to SQLite's ?N,
 * prepares the statement, binds each parameter by its variant alternative, and steps until done,
 * returning every column as text. Transactions are started through query as well: beginWriting
 * takes the write lock at once, while beginReading defers locking.
 */
#include "store/sqlite_connection.h"

#include <sqlite3.h>

#include <cctype>
#include <memory>
#include <system_error>

#include "store/history_store.h"

namespace store {

namespace {

// Waiting for another process's append; far above one append's time.
constexpr int kBusyMilliseconds = 30000;

class SqliteConnection final : public SqlConnection {
public:
    explicit SqliteConnection(const std::filesystem::path& path) {
        // A folder that cannot be made is not reported here; it shows up as the open failure
        // below.
        std::error_code ignored;
        if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);
        const int status = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (status != SQLITE_OK) {
            // A failed open may still hand back a handle, whose message is more specific than the
            // generic text for the status code alone.
            const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(status);
            sqlite3_close(db_);
            db_ = nullptr;
            throw StoreError(message);
        }
        // While another connection holds the lock, SQLite waits up to this long instead of failing
        // at once with SQLITE_BUSY.
        sqlite3_busy_timeout(db_, kBusyMilliseconds);
        try {
            query("PRAGMA journal_mode = WAL", {});
            query("PRAGMA synchronous = FULL", {});
        } catch (...) { // a file that is no database: the destructor will not run
            sqlite3_close(db_);
            db_ = nullptr;
            throw;
        }
    }
    ~SqliteConnection() override { sqlite3_close(db_); }
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    std::vector<SqlRow> query(std::string_view sql, const std::vector<SqlValue>& parameters) override {
        const std::string text = numberedParameters(sql);
        sqlite3_stmt* raw = nullptr;
        check(sqlite3_prepare_v2(db_, text.c_str(), int(text.size()), &raw, nullptr));
        // The statement is finalized on every exit, including a throw from a bind or a step.
        const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
        for (std::size_t i = 0; i < parameters.size(); ++i) {
            // SQLite parameters count from 1, so parameters[0] fills ?1, parameters[1] fills ?2,
            // and so on.
            const int at = int(i + 1);
            if (const auto* number = std::get_if<std::int64_t>(&parameters[i]))
                check(sqlite3_bind_int64(raw, at, *number));
            else if (const auto* value = std::get_if<std::string>(&parameters[i]))
                check(sqlite3_bind_text(raw, at, value->data(), int(value->size()), SQLITE_TRANSIENT));
            else
                check(sqlite3_bind_null(raw, at));
        }
        std::vector<SqlRow> rows;
        for (;;) {
            const int status = sqlite3_step(raw);
            if (status == SQLITE_DONE) break;
            // Any status other than a row or done throws through check, which also ends the loop.
            if (status != SQLITE_ROW) check(status);
            SqlRow& row = rows.emplace_back();
            for (int column = 0, count = sqlite3_column_count(raw); column < count; ++column) {
                // Every column is read as text, so numbers come back in SQLite's text form; a NULL
                // column gives a null pointer and becomes a default-constructed value.
                const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(raw, column));
                if (value)
                    row.emplace_back(std::string(value, std::size_t(sqlite3_column_bytes(raw, column))));
                else
                    row.emplace_back();
            }
        }
        return rows;
    }

    // IMMEDIATE takes the write lock when the transaction begins, so the busy time-out covers the
    // wait rather than a later write inside the transaction.
    void beginWriting() override { query("BEGIN IMMEDIATE", {}); }
    void beginReading() override { query("BEGIN", {}); }
    std::string_view headLock() const override { return ""; }
    void lockSchema() override {} // BEGIN IMMEDIATE already holds the file's write lock

private:
    // $N as SQLite spells it, ?N.
    static std::string numberedParameters(std::string_view sql) {
        std::string text(sql);
        // Only a '$' directly followed by a digit changes, e.g. "a = $1 AND b = $12" becomes "a =
        // ?1 AND b = ?12"; a trailing '$' is never examined.
        for (std::size_t i = 0; i + 1 < text.size(); ++i)
            if (text[i] == '$' && std::isdigit(static_cast<unsigned char>(text[i + 1]))) text[i] = '?';
        return text;
    }

    void check(int status) const {
        // ROW and DONE pass as well as OK, so the same check serves prepare, bind and step
        // results.
        if (status != SQLITE_OK && status != SQLITE_ROW && status != SQLITE_DONE) throw StoreError(sqlite3_errmsg(db_));
    }

    sqlite3* db_ = nullptr;
};

} // namespace

std::unique_ptr<SqlConnection> openSqlite(const std::filesystem::path& path) {
    return std::make_unique<SqliteConnection>(path);
}

} // namespace store
