/*
 * Opens one SQLite connection, checks the store and runs statements on it for several threads.
 * Execute and Query both go through Run, which prepares, binds, steps and copies the results out
 * while it holds the mutex; ExecuteScript takes the same mutex for itself. It is not recursive, so
 * code that holds it must not call these methods. The lock covers one call, so statements of other
 * threads can run between two calls.
 */
#include "Server/Store/Database.h"

#include "Server/Store/DataFile.h"

#include <exception>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>

namespace Server {

namespace {

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

} // namespace

Database::Database(const std::filesystem::path& file) {
    // SQLite gives the WAL and SHM files the database file's mode, so the file is made first.
    DataFile::CreatePrivate(file);
    // Side files left by an earlier run are narrowed before SQLite opens them; those that do not
    // exist are skipped.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        DataFile::RestrictToOwner(file.string() + suffix);
    }
    // NOMUTEX turns off SQLite's own lock on the connection, which leaves it to _mutex to keep the
    // threads apart.
    if (sqlite3_open_v2(file.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // The message is copied before the close because its memory belongs to the connection.
        std::string message = _db ? sqlite3_errmsg(_db) : "out of memory";
        sqlite3_close(_db);
        throw std::runtime_error("cannot open " + file.string() + ": " + message);
    }
    sqlite3_busy_timeout(_db, 5000);
    try {
        // foreign_keys holds for the connection and not for the file, so it has to be set at each
        // opening.
        ExecuteScript("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
        // A store cut short may open and fail only at a later query; it is refused here, at the start.
        auto check = Query("PRAGMA quick_check");
        if (check.empty() || check.front().empty() || check.front().front() != Value(std::string("ok")))
            throw std::runtime_error("the store is damaged (quick_check)");
    } catch (...) {
        // The destructor does not run when a constructor throws, so the handle is closed here.
        sqlite3_close(_db);
        _db = nullptr;
        std::throw_with_nested(std::runtime_error("cannot open " + file.string()));
    }
}

Database::~Database() {
    sqlite3_close(_db);
}

void Database::ExecuteScript(const char* sql) {
    std::lock_guard lock(_mutex);
    char* error = nullptr;
    if (sqlite3_exec(_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error("database script failed: " + message);
    }
}

int Database::Execute(std::string_view sql, std::initializer_list<Value> parameters) {
    int changes = 0;
    Run(sql, parameters, &changes);
    return changes;
}

std::vector<Database::Row> Database::Query(std::string_view sql, std::initializer_list<Value> parameters) {
    return Run(sql, parameters, nullptr);
}

std::vector<Database::Row> Database::Run(std::string_view sql, std::initializer_list<Value> parameters,
                                         int* changes) {
    std::lock_guard lock(_mutex);
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(_db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK) {
        throw std::runtime_error(std::string("database statement failed: ") + sqlite3_errmsg(_db));
    }
    // Declared after the lock, so the statement is finalized before the mutex is released, on the
    // error paths too.
    std::unique_ptr<sqlite3_stmt, StatementDeleter> statement(raw);
    // SQLite counts parameters from 1. A value too many makes the bind fail, and a placeholder
    // without a value stays NULL.
    int index = 1;
    for (const Value& value : parameters) {
        int rc = SQLITE_OK;
        if (std::holds_alternative<std::int64_t>(value)) {
            rc = sqlite3_bind_int64(raw, index, std::get<std::int64_t>(value));
        } else if (std::holds_alternative<std::string>(value)) {
            const std::string& text = std::get<std::string>(value);
            rc = sqlite3_bind_text(raw, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        } else {
            rc = sqlite3_bind_null(raw, index);
        }
        if (rc != SQLITE_OK) {
            throw std::runtime_error(std::string("database bind failed: ") + sqlite3_errmsg(_db));
        }
        ++index;
    }
    std::vector<Row> rows;
    while (true) {
        int rc = sqlite3_step(raw);
        if (rc == SQLITE_DONE) {
            break;
        }
        if (rc != SQLITE_ROW) {
            throw std::runtime_error(std::string("database step failed: ") + sqlite3_errmsg(_db));
        }
        Row row;
        int columns = sqlite3_column_count(raw);
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(raw, c)) {
            case SQLITE_INTEGER:
                row.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(raw, c)));
                break;
            case SQLITE_NULL:
                row.emplace_back(nullptr);
                break;
            // The text is copied because SQLite's pointer does not outlast the next step. Real
            // numbers land here too and become text, so 1.5 comes back as "1.5".
            default:
                row.emplace_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(raw, c)),
                                             static_cast<std::size_t>(sqlite3_column_bytes(raw, c))));
                break;
            }
        }
        rows.push_back(std::move(row));
    }
    // Read under the lock, before another thread's statement can replace the count.
    if (changes) {
        *changes = sqlite3_changes(_db);
    }
    return rows;
}

} // namespace Server
