#pragma once

#include <filesystem>
#include <memory>

#include "store/sql_connection.h"

namespace store {

// A SQLite file, created with its folder where missing; WAL and a busy
// time-out so that several processes record into it at once.
std::unique_ptr<SqlConnection> openSqlite(const std::filesystem::path& path);

} // namespace store
