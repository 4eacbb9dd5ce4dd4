#include "Engine/Core/Task.h"

#include "Engine/Core/Debug.h"
#include "Engine/Core/Error.h"

#include <unordered_map>

namespace Engine {
namespace Detail {

namespace {
// Coroutines run on the main thread only, so the registry needs no lock.
std::unordered_map<void*, std::coroutine_handle<>>& Frames() {
    static std::unordered_map<void*, std::coroutine_handle<>> frames;
    return frames;
}
} // namespace

void ReportUnobservedTaskError(const std::exception_ptr& error) {
    Debug::LogError("unhandled error: " + DescribeError(error));
}

void RegisterFrame(std::coroutine_handle<> frame) {
    Frames().emplace(frame.address(), frame);
}

void UnregisterFrame(void* frameAddress) {
    Frames().erase(frameAddress);
}

namespace {
bool g_tearingDown = false;
}

void ResumeIfAlive(std::coroutine_handle<> frame) {
    // While frames are torn down, their destructors may complete tasks: nothing resumes then.
    if (!g_tearingDown && Frames().count(frame.address()))
        frame.resume();
}

} // namespace Detail

void DestroySuspendedCoroutines() {
    auto& frames = Detail::Frames();
    Detail::g_tearingDown = true;
    while (!frames.empty()) {
        auto frame = frames.begin()->second;
        frame.destroy(); // the promise's destructor takes it out of the registry
    }
    Detail::g_tearingDown = false;
}

size_t SuspendedCoroutineCount() {
    return Detail::Frames().size();
}

} // namespace Engine
