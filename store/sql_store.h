#pragma once

#include <memory>
#include <string>

#include "store/history_store.h"
#include "store/sql_connection.h"

namespace store {

// The history store on any SQL backend: one schema, one way to append and
// query; the connection says only how its database locks. Creates or
// migrates the schema; refuses one newer than it knows.
std::unique_ptr<HistoryStore> sqlStore(std::unique_ptr<SqlConnection> connection, std::string name);

// The schema version this build creates and reads.
int knownSchemaVersion();

} // namespace store
