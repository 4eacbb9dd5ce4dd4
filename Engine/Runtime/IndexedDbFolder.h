#pragma once
// IndexedDbFolder: a folder of the page's file system kept in the browser's IndexedDB. Mount loads what
// was kept before the game reads anything; Flush writes the folder's changes back. Flushes run one at a
// time: one asked for while another runs goes after it, so every caller's writes are in the store when
// its task completes. A flush that fails fails its task with IoError naming the folder.
#include "Engine/Core/Task.h"

#include <functional>
#include <string>

namespace Engine {

class IndexedDbFolder {
public:
    // Mounts path (made if missing) and loads its kept files; loaded gets an empty text on success, the
    // reason otherwise (the folder then starts empty). Returns at once; loaded runs later.
    static void Mount(const std::string& path, std::function<void(const std::string& error)> loaded);
    // Writes every change made so far; completes once IndexedDB holds them, in a frame.
    static Task<void> Flush();
    // The mounted folder, empty before Mount.
    static const std::string& Path();
};

} // namespace Engine
