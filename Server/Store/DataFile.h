#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Server {

// Whole-file reads and crash-safe writes of the backend's own files (keys, certificates).
class DataFile {
public:
    // nullopt when the file does not exist; throws when it exists but cannot be read.
    static std::optional<std::string> Read(const std::filesystem::path& path);
    // Writes a temporary file beside `path`, flushes it and renames it over `path`, so a crash never
    // leaves half a key. `privateFile` limits it to the owner (keys).
    static void WriteAtomically(const std::filesystem::path& path, std::string_view text, bool privateFile);
    // Creates an empty file only the owner may read and write, unless it exists.
    static void CreatePrivate(const std::filesystem::path& path);
    // A folder becomes 0700, a file 0600; nothing happens when the path does not exist.
    static void RestrictToOwner(const std::filesystem::path& path);
};

} // namespace Server
