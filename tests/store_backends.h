#pragma once

// The history store's backends as the tests meet them: a fresh store of
// each kind per test, and the database's own client to change it behind the
// store's back. PostgreSQL comes from DD_TEST_POSTGRES, which scripts/test
// sets up (scripts/with-postgres).

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "store/history_store.h"
#include "store/postgres_connection.h"

namespace testing_support {

enum class Backend { Sqlite, Postgres };

inline std::string backendName(const testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

// Read before the suite's clean environment drops every DD_ setting.
inline const std::string& testPostgres() {
    static const std::string connection = [] {
        const char* given = std::getenv("DD_TEST_POSTGRES");
        return std::string(given ? given : "");
    }();
    return connection;
}

inline std::string quotedForShell(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// A store of its own for one test: a file in a fresh folder, or a schema of
// its own in the test database (dropped afterwards).
class StoreUnderTest {
public:
    explicit StoreUnderTest(Backend backend) : backend_(backend) {
        static std::atomic<int> serial{0};
        const std::string unique = std::to_string(getpid()) + "_" + std::to_string(serial++);
        if (backend == Backend::Sqlite) {
            folder_ = std::filesystem::path(testing::TempDir()) / ("store_" + unique);
            std::filesystem::remove_all(folder_);
            spec_ = "sqlite:" + (folder_ / "history.db").string();
            return;
        }
        schema_ = "store_test_" + unique;
        const auto& base = testPostgres();
        store::openPostgres(base)->query("CREATE SCHEMA " + schema_);
        spec_ = base + (base.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + schema_;
    }
    ~StoreUnderTest() {
        try {
            if (backend_ == Backend::Postgres)
                store::openPostgres(testPostgres())->query("DROP SCHEMA " + schema_ + " CASCADE");
            else
                std::filesystem::remove_all(folder_);
        } catch (...) { // a database already gone says so in the test itself
        }
    }
    StoreUnderTest(const StoreUnderTest&) = delete;
    StoreUnderTest& operator=(const StoreUnderTest&) = delete;

    const std::string& spec() const { return spec_; }
    std::string file() const { return (folder_ / "history.db").string(); }

    // Runs SQL with the database's own client (sqlite3, psql); its exit status.
    int changeByHand(const std::string& sql) const {
        const std::string command =
            backend_ == Backend::Sqlite
                ? "sqlite3 " + quotedForShell(file()) + " " + quotedForShell(sql)
                : "psql -q -v ON_ERROR_STOP=1 " + quotedForShell(spec_) + " -c " + quotedForShell(sql);
        return std::system((command + " >/dev/null 2>&1").c_str());
    }

private:
    Backend backend_;
    std::filesystem::path folder_;
    std::string schema_;
    std::string spec_;
};

// Skips a PostgreSQL case where the suite runs without its database, saying how
// to run it.
#define SKIP_WITHOUT_POSTGRES(backend)                                                                                 \
    if ((backend) == testing_support::Backend::Postgres && testing_support::testPostgres().empty())                    \
    GTEST_SKIP() << "PostgreSQL cases need DD_TEST_POSTGRES: run the suite "                                           \
                    "through scripts/test, "                                                                           \
                    "which starts a throw-away PostgreSQL for it"

} // namespace testing_support
