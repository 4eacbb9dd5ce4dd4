#pragma once
// Whole-file UTF-8 text storage and folders. WriteAllText replaces a file atomically: it writes a
// temporary file in the same folder, flushes it to the disk and renames it over the old one, so a crash
// leaves the old file or the new one, never a torn one. Failures throw IoError naming the path.
// WriteAllTextAsync does the same on the file worker, so the frame loop never waits for the disk.
// Where the files live in a store that takes them later (the browser's IndexedDB), a write is lasting
// only once WhenFlushed says so.
#include "Engine/Core/Task.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Engine {

class Files {
public:
    static std::string ReadAllText(const std::string& path);
    static void WriteAllText(const std::string& path, const std::string& text);
    // The same, readable and writable by the owner only (0600): for secrets such as session tokens.
    static void WriteAllTextOwnerOnly(const std::string& path, const std::string& text);
    // WriteAllText on the file worker (one thread): writes run one at a time, in the order they were
    // asked for. The task completes on the main thread, in the first frame after the file was replaced,
    // or fails there with the IoError. Writes still queued when the process exits are finished first.
    static Task<void> WriteAllTextAsync(std::string path, std::string text);
    // The same for an owner-only file (WriteAllTextOwnerOnly), in the same queue.
    static Task<void> WriteAllTextOwnerOnlyAsync(std::string path, std::string text);
    // Writes asked for and not yet done by the worker (their tasks complete in the next frame after).
    static std::size_t PendingWrites();
    // Waits up to timeoutMs for the worker to finish every write asked of it (at once when none is).
    static void WaitForWrites(int timeoutMs);
    static bool Exists(const std::string& path); // a regular file
    static bool DirectoryExists(const std::string& path);
    static void CreateDirectory(const std::string& path); // with missing parents; no-op if present
    static void DeleteDirectory(const std::string& path); // recursive; no-op if absent
    static void Delete(const std::string& path);          // a file; no-op if absent
    // The names of the regular files in a folder, sorted; none when the folder is missing.
    static std::vector<std::string> FileNames(const std::string& folder);
    // Renames a file to "<path>.damaged-<UTC time>" in its folder (a counter added if that name is
    // taken) and returns the new path; the bytes are kept for whoever looks into them later.
    static std::string MoveAside(const std::string& path);

    // Completes once every write made so far is on lasting storage, or fails with IoError naming what
    // could not be kept. On the desktop a write is lasting when it returns: the task is complete at once.
    static Task<void> WhenFlushed();
    // The runtime of a store that takes writes later installs how it flushes them (null: none needed).
    static void SetFlusher(std::function<Task<void>()> flusher);
    // How many writes, folder creations and deletions this process made: such a runtime flushes on
    // its own when the count moved, so that what nobody waits for is kept too.
    static std::uint64_t ChangeCount();

    // For tests: called between the flushed temporary file and the rename (may throw or exit).
    static void SetBeforeReplaceHook(std::function<void(const std::string& tempPath)> hook);
};

} // namespace Engine
