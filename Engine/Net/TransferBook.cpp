/*
 * Tracks transfers from Admit until they are released by a reply, failure, cancellation or the end
 * of their owner. The frame pump lets the transport collect what ended and then completes the
 * tasks. Release is the common way out for a single transfer, so whichever ending comes first wins
 * and a later one finds nothing.
 */
#include "Engine/Net/TransferBook.h"

#include "Engine/Core/Scheduler.h"

namespace Engine::Net::Detail {

// Lives inside the scheduler's pump; when the scheduler drops the pump, the transfers go with it.
struct PumpGuard {
    // Weak, so the guard neither keeps the book alive nor calls one that is gone.
    std::weak_ptr<TransferBook> Book;
    ~PumpGuard() {
        if (auto book = Book.lock())
            book->OnPumpDropped();
    }
};

Task<HttpResponse> TransferBook::Canceled() {
    return Task<HttpResponse>::FromException(std::make_exception_ptr(OperationCanceledError()));
}

void TransferBook::Stamp(TransferState& t, const TransferOrder& order) {
    t.Id = _nextId++;
    t.Owner = order.Owner;
    t.Url = order.Url;
    t.Token = order.Token;
}

Task<HttpResponse> TransferBook::Admit(std::unique_ptr<TransferState> t) {
    auto task = t->Completion.GetTask();
    const auto id = t->Id;
    auto* raw = t.get();
    // Booked before the callback is registered, so Cancel can find the id; raw stays valid because
    // only the owning pointer moves.
    _transfers.emplace(id, std::move(t));
    raw->Registration = raw->Token.Register([self = weak_from_this(), id] {
        if (auto book = self.lock())
            book->Cancel(id);
    });
    EnsurePump();
    return task;
}

std::unique_ptr<TransferState> TransferBook::Release(std::uint64_t id) {
    auto it = _transfers.find(id);
    if (it == _transfers.end())
        return nullptr;
    auto t = std::move(it->second);
    _transfers.erase(it);
    Detach(*t);
    t->Token.Unregister(t->Registration);
    return t;
}

void TransferBook::ReleaseAll() {
    for (auto& [id, t] : _transfers) {
        Detach(*t);
        t->Token.Unregister(t->Registration);
    }
    _transfers.clear();
    _deferred.clear();
}

void TransferBook::Cancel(std::uint64_t id) {
    auto t = Release(id);
    if (!t)
        return;
    // Copied out so the task can still be completed once the transfer is destroyed.
    auto completion = t->Completion;
    t.reset(); // the handle goes before anyone resumes
    completion.TrySetException(std::make_exception_ptr(OperationCanceledError()));
}

void TransferBook::AbandonOwner(std::uint64_t owner) {
    // Ids are gathered first, because Release erases from the map being walked.
    std::vector<std::uint64_t> ids;
    for (auto& [id, t] : _transfers)
        if (t->Owner == owner)
            ids.push_back(id);
    for (auto id : ids) {
        auto t = Release(id);
        _deferred.emplace_back(t->Completion, std::make_exception_ptr(OperationCanceledError()));
    }
}

void TransferBook::EnsurePump() {
    // One pump serves all transfers and stays until the scheduler drops it; the next Admit then
    // adds a new one.
    if (_pumping)
        return;
    auto guard = std::make_shared<PumpGuard>();
    guard->Book = weak_from_this();
    Scheduler::AddFramePump([this, guard] { Pump(); });
    _pumping = true;
}

void TransferBook::OnPumpDropped() {
    _pumping = false;
    // The runtime is going down and has destroyed whatever awaited these: release, complete nothing.
    ReleaseAll();
}

void TransferBook::Pump() {
    TransferOutcomes outcomes;
    // Swapped out first, so failures deferred by code resumed below wait for the next pump and do
    // not disturb these loops.
    outcomes.Failed.swap(_deferred);
    Collect(outcomes);
    for (auto& [completion, response] : outcomes.Replied)
        completion.TrySetResult(std::move(response));
    for (auto& [completion, error] : outcomes.Failed)
        completion.TrySetException(error);
}

} // namespace Engine::Net::Detail
