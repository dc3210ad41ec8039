#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace store {

// A parameter bound to a statement: never spliced into its text.
using SqlValue = std::variant<std::nullptr_t, std::int64_t, std::string>;
// A row of a result, each column as text (absent for NULL).
using SqlRow = std::vector<std::optional<std::string>>;

// One connection to a database. Statements number their parameters $1, $2...
// for every backend. Failures throw StoreError with the database's message.
class SqlConnection {
public:
    virtual ~SqlConnection() = default;

    virtual std::vector<SqlRow> query(std::string_view sql, const std::vector<SqlValue>& parameters = {}) = 0;
    // Starts a transaction that appends: no other writer appends until it ends.
    virtual void beginWriting() = 0;
    // Starts a transaction that reads one consistent state.
    virtual void beginReading() = 0;
    // What a SELECT of the chain's head adds so that it stays locked until
    // commit.
    virtual std::string_view headLock() const = 0;
    // Serialises creating and migrating the schema inside a writing transaction.
    virtual void lockSchema() = 0;

    void commit() { query("COMMIT"); }
    // Ends a failed transaction; quiet, since the failure is already on its way.
    void rollback() noexcept;
};

} // namespace store
