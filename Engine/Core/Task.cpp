#include "Engine/Core/Task.h"

#include "Engine/Core/Debug.h"
#include "Engine/Core/Error.h"

#include <unordered_map>

namespace Engine {
namespace Detail {

namespace {
struct FrameEntry {
    std::coroutine_handle<> Handle;
    std::uint64_t Serial = 0;
    std::shared_ptr<const bool> OwnerAlive; // null: the frame belongs to no component
};
// Coroutines run on the main thread only, so the registry needs no lock.
std::unordered_map<void*, FrameEntry>& Frames() {
    static std::unordered_map<void*, FrameEntry> frames;
    return frames;
}
std::uint64_t g_nextSerial = 1;
bool g_tearingDown = false;
} // namespace

void ReportUnobservedTaskError(const std::exception_ptr& error) {
    Debug::LogError("unhandled error: " + DescribeError(error));
}

void RegisterFrame(std::coroutine_handle<> frame) {
    Frames()[frame.address()] = FrameEntry{frame, g_nextSerial++, nullptr};
}

void UnregisterFrame(void* frameAddress) {
    Frames().erase(frameAddress);
}

FrameTicket TicketOf(std::coroutine_handle<> frame) {
    auto it = Frames().find(frame.address());
    return it == Frames().end() ? FrameTicket{frame.address(), 0}
                                : FrameTicket{frame.address(), it->second.Serial};
}

void BindFrameToOwner(void* frameAddress, std::shared_ptr<const bool> ownerAlive) {
    if (auto it = Frames().find(frameAddress); it != Frames().end())
        it->second.OwnerAlive = std::move(ownerAlive);
}

void ResumeIfAlive(const FrameTicket& ticket) {
    // While frames are torn down, their destructors may complete tasks: nothing resumes then.
    if (g_tearingDown)
        return;
    auto it = Frames().find(ticket.Address);
    if (it == Frames().end() || it->second.Serial != ticket.Serial)
        return;
    auto frame = it->second.Handle;
    if (it->second.OwnerAlive && !*it->second.OwnerAlive)
        frame.destroy(); // the promise's destructor takes it out of the registry
    else
        frame.resume();
}

} // namespace Detail

void DestroySuspendedCoroutines() {
    auto& frames = Detail::Frames();
    Detail::g_tearingDown = true;
    while (!frames.empty()) {
        auto frame = frames.begin()->second.Handle;
        frame.destroy(); // the promise's destructor takes it out of the registry
    }
    Detail::g_tearingDown = false;
}

size_t SuspendedCoroutineCount() {
    return Detail::Frames().size();
}

} // namespace Engine
