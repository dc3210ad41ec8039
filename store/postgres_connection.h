#pragma once

#include <memory>
#include <string>

#include "store/sql_connection.h"

namespace store {

// A PostgreSQL database named by a libpq connection string.
std::unique_ptr<SqlConnection> openPostgres(const std::string& connection);

} // namespace store
