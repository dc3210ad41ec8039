/*
 * Implements the history store over any SqlConnection. Opening migrates the schema to the version
 * this build knows. Each append runs in one writing transaction that reads the locked chain_head
 * row, inserts the record, moves the head and upserts the device summary, so all three change
 * together or not at all. Verify walks every record in pages inside one reading transaction,
 * handing each one and its successor to ChainWalker. Failures during operations are rethrown as
 * StoreError naming the store and what was being done.
 */
#include "store/sql_store.h"

#include <array>
#include <utility>

#include "store/chain.h"

namespace store {

namespace {

// Each version's statements, applied in order to reach it. A later version
// appends a step here; a store is never changed by a build that does not know
// it.
const std::vector<std::vector<std::string_view>> kMigrations{
    {
        "CREATE TABLE chain_head (id INTEGER PRIMARY KEY, number BIGINT NOT "
        "NULL, hash TEXT NOT NULL)",
        "INSERT INTO chain_head (id, number, hash) VALUES (1, 0, '')",
        "CREATE TABLE records (number BIGINT PRIMARY KEY, kind TEXT NOT NULL, "
        "refers_to BIGINT,"
        " time_ms BIGINT NOT NULL, os_user TEXT NOT NULL, host_name TEXT NOT "
        "NULL, version TEXT NOT NULL,"
        " link TEXT NOT NULL, manufacturer INTEGER, device_type INTEGER, "
        "device_id BIGINT, tag TEXT,"
        " content TEXT NOT NULL, previous_hash TEXT NOT NULL, hash TEXT NOT "
        "NULL)",
        "CREATE INDEX records_by_device ON records (device_id, number)",
        "CREATE INDEX records_by_tag ON records (tag, number)",
        "CREATE INDEX records_by_time ON records (time_ms)",
        "CREATE INDEX records_by_kind ON records (kind, number)",
        "CREATE INDEX records_by_attempt ON records (refers_to)",
        // Kept with every append, so that listing devices reads no records.
        "CREATE TABLE devices (manufacturer INTEGER NOT NULL, device_type "
        "INTEGER NOT NULL,"
        " device_id BIGINT NOT NULL, tag TEXT NOT NULL, last_seen_ms BIGINT "
        "NOT NULL, last_upload BIGINT,"
        " last_upload_ms BIGINT, PRIMARY KEY (manufacturer, device_type, "
        "device_id))",
    },
};

// recordOf reads columns by index and insert binds $1..$15 in this order, so any change here must
// be matched in both.
constexpr std::string_view kColumns = "number, kind, refers_to, time_ms, os_user, host_name, version, link, "
                                      "manufacturer, device_type, device_id,"
                                      " tag, content, previous_hash, hash";

// Records are read in pages, so that a walk over millions holds few at once.
constexpr std::int64_t kPageSize = 2000;

// A NULL column reads as 0. std::stoll throws on text that is not a number, and guarded turns that
// into a StoreError.
std::int64_t number(const std::optional<std::string>& text) { return text ? std::stoll(*text) : 0; }

// Times are stored as milliseconds since the Unix epoch, UTC.
TimePoint timeOf(std::int64_t milliseconds) { return TimePoint{std::chrono::milliseconds{milliseconds}}; }

std::int64_t millisecondsOf(TimePoint time) { return time.time_since_epoch().count(); }

// A record from a row of kColumns; its content as stored.
std::pair<Record, std::string> recordOf(const SqlRow& row) {
    Record record;
    record.number = number(row[0]);
    // A kind name that kindNamed does not know reads as Connect rather than failing.
    record.kind = kindNamed(row[1].value_or("")).value_or(RecordKind::Connect);
    if (row[2]) record.refersTo = number(row[2]);
    record.time = timeOf(number(row[3]));
    record.origin = {row[4].value_or(""), row[5].value_or(""), row[6].value_or(""), row[7].value_or("")};
    // A record has a device exactly when device_id is not NULL. insert writes all four device
    // columns or none of them.
    if (row[10])
        record.device = DeviceIdentity{int(number(row[8])), int(number(row[9])), std::uint32_t(number(row[10])),
                                       row[11].value_or("")};
    std::string content = row[12].value_or("");
    // Parsing without exceptions: content that is not JSON becomes a JSON string holding the raw
    // text. The raw text is also returned, so verify hashes exactly what was stored rather than a
    // re-serialisation.
    record.content = nlohmann::json::parse(content, nullptr, false);
    if (record.content.is_discarded()) record.content = content;
    record.previousHash = row[13].value_or("");
    record.hash = row[14].value_or("");
    return {std::move(record), std::move(content)};
}

class SqlStore final : public HistoryStore {
public:
    SqlStore(std::unique_ptr<SqlConnection> connection, std::string name)
        : db_(std::move(connection)), name_(std::move(name)) {}

    // Brings the schema to the known version, or refuses a newer one.
    void prepareSchema() {
        // This first read runs outside any transaction, so the usual case of a current store
        // returns without writing or locking.
        const int found = schemaVersion();
        refuseNewer(found);
        if (found == knownSchemaVersion()) return; // the usual case: nothing to write
        // Another process may be migrating at the same time, so the version is read again after
        // lockSchema and the steps are chosen from that second reading. Example: when two
        // processes open a new store, the second gets past the lock, reads version 1 and applies
        // nothing.
        db_->beginWriting();
        try {
            db_->lockSchema();
            db_->query("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER "
                       "NOT NULL)");
            const auto rows = db_->query("SELECT version FROM schema_version");
            // No row means no schema yet, so the version is 0. Steps run from that index to the
            // end; version 0 with one known step runs only kMigrations[0].
            const auto version = rows.empty() ? 0 : int(number(rows[0][0]));
            refuseNewer(version);
            for (auto step = std::size_t(version); step < kMigrations.size(); ++step)
                for (const auto statement : kMigrations[step]) db_->query(statement);
            // schema_version holds a single row: it is inserted the first time and updated
            // afterwards.
            if (rows.empty())
                db_->query("INSERT INTO schema_version (version) VALUES ($1)", {std::int64_t{knownSchemaVersion()}});
            else
                db_->query("UPDATE schema_version SET version = $1", {std::int64_t{knownSchemaVersion()}});
            db_->commit();
        } catch (...) {
            // Any failure, including refuseNewer, undoes the whole migration. prepareSchema is not
            // guarded, so openStore adds the store's name to the message.
            db_->rollback();
            throw;
        }
    }

    Record append(const NewRecord& fresh) override {
        Record record;
        // Copies the caller's fields into the record. The number and hashes are filled in later,
        // inside the transaction.
        static_cast<NewRecord&>(record) = fresh;
        // Truncating to milliseconds makes the time round-trip exactly through time_ms, so the
        // hash computed now still matches on verify.
        if (record.time == TimePoint{})
            record.time = std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now());
        // The content is serialised once, outside the transaction, and that same text is both
        // hashed and stored. Verify can therefore recompute the hash from the stored column.
        const std::string content = storedContent(record.content);
        guarded("write to", [&] {
            db_->beginWriting();
            try {
                // headLock keeps the head row locked until commit, so a concurrent append waits
                // and then reads the new head rather than taking the same number.
                const auto head = db_->query(std::string("SELECT number, hash FROM chain_head WHERE id = 1") +
                                             std::string(db_->headLock()));
                if (head.empty()) throw StoreError("the chain's head is missing");
                // Example: an empty store's head (0, "") gives number 1 with previousHash "". The
                // next append reads (1, hash of record 1) and gets 2.
                record.number = number(head[0][0]) + 1;
                record.previousHash = head[0][1].value_or("");
                // The hash is computed only after previousHash is set, because the hash covers it.
                record.hash = recordHash(record, content);
                insert(record, content);
                db_->query("UPDATE chain_head SET number = $1, hash = $2 WHERE id = 1", {record.number, record.hash});
                // Records without a device leave the devices table untouched.
                if (record.device) noteDevice(record);
                db_->commit();
            } catch (...) {
                // Rolls back and rethrows; guarded then reports it as "cannot write to the history
                // store ...".
                db_->rollback();
                throw;
            }
        });
        // Returned only after commit, with its number and hashes filled in.
        return record;
    }

    std::vector<Record> records(const Query& query) override {
        std::vector<std::string> conditions;
        std::vector<SqlValue> parameters;
        // Each condition carries one '?', which becomes the next $n, so placeholders follow the
        // order conditions are added and every value is bound. Example: deviceId and since give
        // "device_id = $1 AND time_ms >= $2".
        const auto condition = [&](std::string text, SqlValue value) {
            parameters.push_back(std::move(value));
            const auto at = text.find('?');
            text.replace(at, 1, "$" + std::to_string(parameters.size()));
            conditions.push_back(std::move(text));
        };
        if (query.deviceId) condition("device_id = ?", std::int64_t{*query.deviceId});
        if (query.tag) condition("tag = ?", *query.tag);
        if (query.since) condition("time_ms >= ?", millisecondsOf(*query.since));
        if (query.until) condition("time_ms <= ?", millisecondsOf(*query.until));
        // Each kind gets its own placeholder. Example: a tag followed by kinds Write and Outcome
        // gives "kind IN ($2, $3)".
        if (!query.kinds.empty()) {
            std::string list;
            for (const auto kind : query.kinds) {
                parameters.emplace_back(std::string(kindName(kind)));
                list += (list.empty() ? "$" : ", $") + std::to_string(parameters.size());
            }
            conditions.push_back("kind IN (" + list + ")");
        }
        std::string sql = "SELECT " + std::string(kColumns) + " FROM records";
        for (std::size_t i = 0; i < conditions.size(); ++i) sql += (i == 0 ? " WHERE " : " AND ") + conditions[i];
        // Ordering is by number, the chain's order, so records whose times are out of order still
        // list in append order.
        sql += " ORDER BY number DESC";
        // LIMIT's placeholder is numbered last, after every condition parameter.
        if (query.limit > 0) {
            parameters.emplace_back(std::int64_t(query.limit));
            sql += " LIMIT $" + std::to_string(parameters.size());
        }
        return select(sql, parameters);
    }

    std::optional<Record> record(std::int64_t wanted) override {
        auto found = select("SELECT " + std::string(kColumns) + " FROM records WHERE number = $1", {wanted});
        if (found.empty()) return std::nullopt;
        return std::move(found.front());
    }

    std::optional<Record> outcomeOf(std::int64_t attempt) override {
        // Where several Outcome records refer to the same attempt, the one with the lowest number
        // is returned.
        auto found = select("SELECT " + std::string(kColumns) +
                                " FROM records WHERE refers_to = $1 AND kind = $2 "
                                "ORDER BY number LIMIT 1",
                            {attempt, std::string(kindName(RecordKind::Outcome))});
        if (found.empty()) return std::nullopt;
        return std::move(found.front());
    }

    std::vector<DeviceSummary> devices() override {
        std::vector<DeviceSummary> summaries;
        // Only the devices table kept by noteDevice is read, so the cost does not grow with the
        // number of records.
        guarded("read", [&] {
            for (const auto& row : db_->query("SELECT manufacturer, device_type, device_id, tag, last_seen_ms,"
                                              " last_upload, last_upload_ms FROM devices"
                                              " ORDER BY manufacturer, device_type, device_id")) {
                DeviceSummary& summary = summaries.emplace_back();
                summary.device = {int(number(row[0])), int(number(row[1])), std::uint32_t(number(row[2])),
                                  row[3].value_or("")};
                summary.lastSeen = timeOf(number(row[4]));
                if (row[5]) summary.lastUpload = number(row[5]);
                if (row[6]) summary.lastUploadTime = timeOf(number(row[6]));
            }
        });
        return summaries;
    }

    ChainCheck verify() override {
        ChainCheck check;
        guarded("read", [&] {
            // The head and every page are read in one reading transaction, so appends committed
            // during the walk stay unseen and the head agrees with the records read.
            db_->beginReading();
            try {
                const auto head = db_->query("SELECT number, hash FROM chain_head WHERE id = 1");
                if (head.empty()) throw StoreError("the chain's head is missing");
                ChainWalker walker(number(head[0][0]), head[0][1].value_or(""));
                std::vector<std::pair<Record, std::string>> page;
                std::size_t at = 0;
                // after holds the last number read, and the next page starts above it. This keyset
                // paging skips nothing even where numbers have gaps.
                std::optional<std::int64_t> after;
                // Reads the next page once the current one is used up; false at the
                // end.
                const auto more = [&] {
                    if (at < page.size()) return true;
                    page.clear();
                    at = 0;
                    const auto rows =
                        after ? db_->query("SELECT " + std::string(kColumns) +
                                               " FROM records WHERE number > $1 ORDER BY "
                                               "number LIMIT $2",
                                           {*after, kPageSize})
                              : db_->query("SELECT " + std::string(kColumns) + " FROM records ORDER BY number LIMIT $1",
                                           {kPageSize});
                    for (const auto& row : rows) page.push_back(recordOf(row));
                    if (!page.empty()) after = page.back().first.number;
                    return !page.empty();
                };
                // current and next form a one-record lookahead, so the walker receives each record
                // together with the one after it.
                std::optional<std::pair<Record, std::string>> current;
                if (more()) current = std::move(page[at++]);
                while (current) {
                    std::optional<std::pair<Record, std::string>> next;
                    if (more()) next = std::move(page[at++]);
                    const auto& [record, content] = *current;
                    // The hash is recomputed from the stored content text, so a record whose
                    // fields or content were edited no longer matches.
                    const bool matches = recordHash(record, content) == record.hash;
                    // The walk stops at the first fault the walker reports, and finish then
                    // describes it.
                    if (!walker.visit(record, matches, next ? &next->first : nullptr)) break;
                    current = std::move(next);
                }
                check = walker.finish();
                // Commits the read-only transaction to end it.
                db_->commit();
            } catch (...) {
                db_->rollback();
                throw;
            }
        });
        return check;
    }

    std::string name() const override { return name_; }

private:
    // Any failure, including a missing schema_version table on a new store, reads as version 0.
    // prepareSchema then tries to create the schema, and a store that cannot be read fails there
    // with its real error.
    int schemaVersion() {
        try {
            const auto rows = db_->query("SELECT version FROM schema_version");
            return rows.empty() ? 0 : int(number(rows[0][0]));
        } catch (const StoreError&) {
            return 0; // none yet, or the store cannot be read: creating it tells
                      // which
        }
    }

    void refuseNewer(int version) const {
        // The message starts with "the history store ", so openStore passes it on unchanged.
        if (version > knownSchemaVersion())
            throw StoreError("the history store " + name_ + " has schema version " + std::to_string(version) +
                             ", newer than this ddhost knows (" + std::to_string(knownSchemaVersion()) +
                             "): use a newer ddhost");
    }

    void insert(const Record& record, const std::string& content) {
        // Values follow kColumns. Positions 8 to 11 are the device columns, which stay NULL unless
        // the record names a device.
        std::vector<SqlValue> values{record.number,
                                     std::string(kindName(record.kind)),
                                     record.refersTo ? SqlValue{*record.refersTo} : SqlValue{nullptr},
                                     millisecondsOf(record.time),
                                     record.origin.user,
                                     record.origin.host,
                                     record.origin.version,
                                     record.origin.link,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     content,
                                     record.previousHash,
                                     record.hash};
        if (record.device) {
            values[8] = std::int64_t{record.device->manufacturer};
            values[9] = std::int64_t{record.device->deviceType};
            // The unsigned 32-bit id is bound as a 64-bit integer, so every value fits.
            values[10] = std::int64_t{record.device->deviceId};
            values[11] = record.device->tag;
        }
        db_->query("INSERT INTO records (" + std::string(kColumns) +
                       ") VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, "
                       "$12, $13, $14, $15)",
                   values);
    }

    void noteDevice(const Record& record) {
        // The upsert always overwrites tag and last_seen_ms with this record's values. Non-upload
        // records bind NULL for the upload columns, which COALESCE keeps at their previous values.
        // Example: an upload as record 5 followed by a connect as record 6 leaves last_upload at 5
        // and moves last_seen to record 6's time.
        const bool upload = record.kind == RecordKind::Upload;
        db_->query("INSERT INTO devices (manufacturer, device_type, device_id, tag, "
                   "last_seen_ms, last_upload,"
                   " last_upload_ms) VALUES ($1, $2, $3, $4, $5, $6, $7)"
                   " ON CONFLICT (manufacturer, device_type, device_id) DO UPDATE SET tag "
                   "= excluded.tag,"
                   " last_seen_ms = excluded.last_seen_ms,"
                   " last_upload = COALESCE(excluded.last_upload, devices.last_upload),"
                   " last_upload_ms = COALESCE(excluded.last_upload_ms, "
                   "devices.last_upload_ms)",
                   {std::int64_t{record.device->manufacturer}, std::int64_t{record.device->deviceType},
                    std::int64_t{record.device->deviceId}, record.device->tag, millisecondsOf(record.time),
                    upload ? SqlValue{record.number} : SqlValue{nullptr},
                    upload ? SqlValue{millisecondsOf(record.time)} : SqlValue{nullptr}});
    }

    std::vector<Record> select(const std::string& sql, const std::vector<SqlValue>& parameters) {
        std::vector<Record> found;
        guarded("read", [&] {
            // Only the Record is kept; the stored content text is dropped.
            for (const auto& row : db_->query(sql, parameters)) found.push_back(recordOf(row).first);
        });
        return found;
    }

    // Runs an operation; its failure names the store and what was being done.
    template <typename Operation> void guarded(std::string_view doing, Operation&& operation) {
        // std::exception is caught, so conversion errors such as stoll's invalid_argument also
        // surface as StoreError. A StoreError thrown inside is wrapped again with the store's name
        // and action.
        try {
            operation();
        } catch (const std::exception& e) { // the database's failure, or a record that does not read
            throw StoreError("cannot " + std::string(doing) + " the history store " + name_ + ": " + e.what());
        }
    }

    std::unique_ptr<SqlConnection> db_;
    std::string name_;
};

} // namespace

// The schema version is the number of migration steps, so adding a step raises it by one.
int knownSchemaVersion() { return int(kMigrations.size()); }

std::unique_ptr<HistoryStore> sqlStore(std::unique_ptr<SqlConnection> connection, std::string name) {
    auto store = std::make_unique<SqlStore>(std::move(connection), std::move(name));
    // prepareSchema runs before the store is returned, so no caller reaches an unmigrated schema.
    store->prepareSchema();
    return store;
}

void SqlConnection::rollback() noexcept {
    // A failing ROLLBACK is swallowed, so the exception that caused it continues unchanged.
    try {
        query("ROLLBACK");
    } catch (...) { // nothing left to undo
    }
}

} // namespace store
