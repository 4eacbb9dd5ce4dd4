#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;

namespace Server {

// The backend's SQLite store. Every statement takes its values as bound parameters; one connection
// is shared by the request threads behind a lock.
class Database {
public:
    using Value = std::variant<std::nullptr_t, std::int64_t, std::string>;
    using Row = std::vector<Value>;

    // Opens `file`, creating it when missing. It and its WAL and SHM files are the owner's alone, also
    // when they were made earlier with wider modes.
    explicit Database(const std::filesystem::path& file);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs a fixed script (the schema); it takes no values.
    void ExecuteScript(const char* sql);
    // One statement; returns the number of rows it changed.
    int Execute(std::string_view sql, std::initializer_list<Value> parameters = {});
    // One statement; returns every row it yields (also for DELETE ... RETURNING).
    std::vector<Row> Query(std::string_view sql, std::initializer_list<Value> parameters = {});

    static std::int64_t Integer(const Value& value) { return std::get<std::int64_t>(value); }
    static const std::string& Text(const Value& value) { return std::get<std::string>(value); }

private:
    std::vector<Row> Run(std::string_view sql, std::initializer_list<Value> parameters, int* changes);

    std::mutex _mutex;
    sqlite3* _db = nullptr;
};

} // namespace Server
