/*
 * Wraps one libpq connection as an SqlConnection. Statements go through PQexecParams with every
 * parameter sent as text, and each result becomes rows of optional strings. Plain and
 * repeatable-read transactions, the FOR UPDATE head lock and a transaction-scoped advisory lock
 * supply the serialisation that appends and schema changes rely on.
 */
#include "store/postgres_connection.h"

#include <libpq-fe.h>

#include <memory>

#include "store/history_store.h"

namespace store {

namespace {

// The first line of libpq's message: the rest repeats or elaborates it.
std::string firstLine(const char* message) {
    // A null message and one whose first line is empty both become "unknown failure".
    std::string text = message ? message : "";
    if (const auto end = text.find('\n'); end != std::string::npos) text.resize(end);
    return text.empty() ? "unknown failure" : text;
}

// A fixed key for the advisory lock that serialises schema changes.
constexpr long long kSchemaLock = 0x64646873746f7265; // "ddhstore"

class PostgresConnection final : public SqlConnection {
public:
    // PQconnectdb returns null only when out of memory. A failed connection still returns an
    // object, which is freed with PQfinish before throwing, because the destructor does not run
    // when a constructor throws.
    explicit PostgresConnection(const std::string& connection) : connection_(PQconnectdb(connection.c_str())) {
        if (!connection_) throw StoreError("out of memory");
        if (PQstatus(connection_) != CONNECTION_OK) {
            const std::string message = firstLine(PQerrorMessage(connection_));
            PQfinish(connection_);
            throw StoreError(message);
        }
        // Every notice is dropped, so the notices that CREATE ... IF NOT EXISTS raises are not
        // printed by libpq's default processor.
        PQsetNoticeProcessor(
            connection_, [](void*, const char*) {},
            nullptr); // "already exists, skipping"
    }
    ~PostgresConnection() override { PQfinish(connection_); }
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    std::vector<SqlRow> query(std::string_view sql, const std::vector<SqlValue>& parameters) override {
        // texts owns the decimal forms of integer parameters. Reserving it up front keeps
        // emplace_back from reallocating, which would leave earlier c_str pointers in values
        // dangling.
        std::vector<std::string> texts;
        texts.reserve(parameters.size());
        std::vector<const char*> values;
        for (const auto& parameter : parameters) {
            if (const auto* number = std::get_if<std::int64_t>(&parameter)) {
                values.push_back(texts.emplace_back(std::to_string(*number)).c_str());
            } else if (const auto* text = std::get_if<std::string>(&parameter)) {
                // String parameters point straight into the caller's vector, which outlives the
                // call. A null pointer is how libpq binds SQL NULL.
                values.push_back(text->c_str());
            } else {
                values.push_back(nullptr);
            }
        }
        const std::string text(sql);
        // Null parameter types let the server infer each type, and result format 0 asks for text.
        // The unique_ptr frees the result with PQclear on every path, including the throw below.
        const std::unique_ptr<PGresult, void (*)(PGresult*)> result(
            PQexecParams(connection_, text.c_str(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0),
            PQclear);
        // A null result is treated as a fatal error, and its message is then taken from the
        // connection instead.
        const auto status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            throw StoreError(firstLine(result ? PQresultErrorMessage(result.get()) : PQerrorMessage(connection_)));
        std::vector<SqlRow> rows;
        const int count = PQntuples(result.get()), columns = PQnfields(result.get());
        rows.reserve(std::size_t(count));
        for (int i = 0; i < count; ++i) {
            SqlRow& row = rows.emplace_back();
            for (int column = 0; column < columns; ++column) {
                // PQgetisnull tells NULL from an empty string, and each value is copied with its
                // exact length.
                if (PQgetisnull(result.get(), i, column))
                    row.emplace_back();
                else
                    row.emplace_back(std::string(PQgetvalue(result.get(), i, column),
                                                 std::size_t(PQgetlength(result.get(), i, column))));
            }
        }
        return rows;
    }

    void beginWriting() override { query("BEGIN", {}); }
    // Verify reads under REPEATABLE READ, so the head and every page of the walk come from one
    // snapshot.
    void beginReading() override { query("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", {}); }
    std::string_view headLock() const override { return " FOR UPDATE"; }
    // The advisory lock waits until no other transaction holds the same key and is released at
    // commit or rollback, so concurrent schema creation takes turns.
    void lockSchema() override { query("SELECT pg_advisory_xact_lock($1)", {std::int64_t{kSchemaLock}}); }

private:
    PGconn* connection_;
};

} // namespace

std::unique_ptr<SqlConnection> openPostgres(const std::string& connection) {
    return std::make_unique<PostgresConnection>(connection);
}

} // namespace store
