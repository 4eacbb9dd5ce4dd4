/*
 * Turns the browser's callback-style file sync into engine tasks, with one static State shared by
 * the C++ calls and the JavaScript answers. Flush queues a completion in Waiting, and StartFlush
 * moves that queue to Running and begins a sync. The sync's callback just records the outcome;
 * Deliver, run by the scheduler as a frame pump, completes the tasks and starts the next sync.
 * Mount's answer skips this queue and goes straight to the stored callback.
 */
#include "Engine/Runtime/IndexedDbFolder.h"

#include "Engine/Core/Error.h"
#include "Engine/Core/Scheduler.h"

#include <emscripten.h>
#include <vector>

namespace Engine {

namespace {

struct State {
    std::string Path;
    std::function<void(const std::string&)> Loaded;
    std::vector<TaskCompletionSource<void>> Waiting; // asked for after the running flush began
    std::vector<TaskCompletionSource<void>> Running; // what the running flush will answer
    bool FlushRunning = false;
    bool HasResult = false;
    std::string Failure;
    std::uint64_t Pump = 0;
};

State& S() {
    static State state;
    return state;
}

} // namespace

// clang-format off
EM_JS(void, TessaryIdbMount, (const char* path), {
    const folder = UTF8ToString(path);
    function answer(error) {
        // No error is passed as 0, which C++ receives as a null pointer. The text is freed right
        // after the call, so the receiver has to copy what it keeps.
        const text = error ? allocateUTF8(String((error && error.message) || error)) : 0;
        _TessaryIdbSynced(1, text);
        if (text)
            _free(text);
    }
    try {
        FS.mkdirTree(folder);
        FS.mount(IDBFS, {}, folder);
    } catch (e) {
        answer("can't mount " + folder + ": " + ((e && e.message) || e));
        return;
    }
    FS.syncfs(true, answer);
});

EM_JS(void, TessaryIdbFlush, (), {
    FS.syncfs(false, function(error) {
        const text = error ? allocateUTF8(String((error && error.message) || error)) : 0;
        _TessaryIdbSynced(0, text);
        if (text)
            _free(text);
    });
});
// clang-format on

namespace {
void StartFlush() {
    auto& s = S();
    // Takes everyone waiting at once: if B and C ask while A's flush runs, a single second flush
    // answers both.
    s.Running = std::move(s.Waiting);
    s.Waiting.clear();
    s.FlushRunning = true;
    TessaryIdbFlush();
}

// Answers the finished flush inside a frame, then starts the next one if anyone waits for it.
void Deliver() {
    auto& s = S();
    if (!s.HasResult)
        return;
    s.HasResult = false;
    s.FlushRunning = false;
    // The answered list and the failure are taken out of the state first, because StartFlush
    // refills Running and code resumed by a completion may call Flush again.
    auto answered = std::move(s.Running);
    s.Running.clear();
    const std::string failure = std::move(s.Failure);
    if (!s.Waiting.empty())
        StartFlush();
    for (auto& completion : answered) {
        if (failure.empty())
            completion.TrySetResult();
        else
            completion.TrySetException(std::make_exception_ptr(IoError(
                "can't keep the data folder in the browser's storage: " + s.Path + " (" + failure + ")")));
    }
}
} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void TessaryIdbSynced(int loading, const char* error) {
    auto& s = S();
    if (loading) {
        if (auto loaded = std::move(s.Loaded))
            loaded(error ? error : "");
        return;
    }
    // The tasks are not completed here, as this runs from a browser callback outside the frame.
    s.HasResult = true;
    s.Failure = error ? error : "";
}

void IndexedDbFolder::Mount(const std::string& path, std::function<void(const std::string& error)> loaded) {
    S().Path = path;
    // Stored before the mount begins, since the answer finds its callback in the state.
    S().Loaded = std::move(loaded);
    TessaryIdbMount(path.c_str());
}

Task<void> IndexedDbFolder::Flush() {
    auto& s = S();
    TaskCompletionSource<void> completion;
    // Queued before StartFlush, which serves just what is already in Waiting.
    s.Waiting.push_back(completion);
    if (!s.FlushRunning)
        StartFlush();
    // The page's one runtime lives as long as the page: one pump serves every flush.
    if (s.Pump == 0)
        s.Pump = Scheduler::AddFramePump(Deliver);
    return completion.GetTask();
}

const std::string& IndexedDbFolder::Path() {
    return S().Path;
}

} // namespace Engine
