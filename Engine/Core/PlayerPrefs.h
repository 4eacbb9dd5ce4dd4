#pragma once
// PlayerPrefs: 32-bit integers by key, kept in "prefs.json" of the persistent data folder. Every change
// is written through at once (atomically), so nothing is lost when the app is killed. A change that
// cannot be written throws and is not kept (GetInt still answers what is on disk).
#include "Engine/Core/Task.h"

#include <cstdint>
#include <map>
#include <string>

namespace Engine {

class PlayerPrefs {
public:
    static std::int32_t GetInt(const std::string& key, std::int32_t defaultValue = 0);
    static void SetInt(const std::string& key, std::int32_t value);
    // SetInt for changes made during play: the value counts at once and the file is written on the file
    // worker, so the frame does not wait for the disk; the task fails with the write's error.
    static Task<void> SetIntAsync(const std::string& key, std::int32_t value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void Save();
    // Forgets what was loaded; the next access reads the current data folder again.
    static void Reload();
};

} // namespace Engine
