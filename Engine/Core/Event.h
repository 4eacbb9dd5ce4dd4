#pragma once
// Event<Args...>: a multicast callback list.
//
// Contract:
// - Add and Remove are lock-free: they copy the current listener list, change the copy and swap it in
//   with a compare-and-swap, retrying when another thread changed the list meanwhile.
// - Invoke reads the list once and calls that snapshot in order of adding; listeners added during the
//   call run from the next Invoke. A listener removed during the call (by an earlier listener, or on
//   another thread) is skipped if its turn has not come: whoever removes a listener can then free what
//   it captured. A listener may destroy the Event itself. With no listener it does nothing.
// - A listener's error propagates out of Invoke and the listeners after it are not called; callers
//   that must guard do so.
// - A listener is removed by the token Add returned, or by identity: the same object and member
//   function it was added with (the most recently added match goes first).
//
// The one multicast type of the engine: services use it across threads, the UI for its click callbacks
// (Button::Clicked), where a handler often closes the screen whose other handlers come after it.
#include "Engine/Core/AtomicSharedPtr.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace Engine {

using ListenerToken = std::uint64_t;

namespace Detail {
ListenerToken NextListenerToken();

// The bytes of a pointer to member function, for comparing listeners by identity.
using MethodKey = std::array<unsigned char, 16>;
template <typename M> MethodKey KeyOf(M method) {
    static_assert(sizeof(M) <= sizeof(MethodKey), "member function pointer too large");
    MethodKey key{};
    std::memcpy(key.data(), &method, sizeof(M));
    return key;
}
} // namespace Detail

template <typename... Args> class Event {
public:
    using Callback = std::function<void(Args...)>;

    Event() : _listeners(std::make_shared<const List>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    ListenerToken Add(Callback callback) { return Insert(nullptr, {}, std::move(callback)); }

    template <typename T> ListenerToken Add(T* object, void (T::*method)(Args...)) {
        return Insert(object, Detail::KeyOf(method),
                      [object, method](Args... args) { (object->*method)(std::forward<Args>(args)...); });
    }

    bool Remove(ListenerToken token) {
        return Erase([token](const Listener& l) { return l.Token == token; });
    }

    template <typename T> bool Remove(T* object, void (T::*method)(Args...)) {
        auto key = Detail::KeyOf(method);
        return Erase([object, key](const Listener& l) { return l.Object == object && l.Method == key; });
    }

    void Invoke(Args... args) const {
        auto snapshot = _listeners.load(std::memory_order_acquire);
        for (const auto& l : *snapshot)
            if (!l.State->Removed.load(std::memory_order_acquire))
                l.State->Fn(args...);
    }
    void operator()(Args... args) const { Invoke(args...); }

    bool HasListeners() const { return !_listeners.load(std::memory_order_acquire)->empty(); }
    size_t ListenerCount() const { return _listeners.load(std::memory_order_acquire)->size(); }
    void Clear() {
        auto old = _listeners.exchange(std::make_shared<const List>(), std::memory_order_acq_rel);
        for (const auto& l : *old)
            l.State->Removed.store(true, std::memory_order_release);
    }

private:
    // Shared by every copy of the list, so a removal reaches an Invoke already running.
    struct ListenerState {
        explicit ListenerState(Callback fn) : Fn(std::move(fn)) {}
        Callback Fn;
        std::atomic<bool> Removed{false};
    };
    struct Listener {
        ListenerToken Token;
        const void* Object;
        Detail::MethodKey Method;
        std::shared_ptr<ListenerState> State;
    };
    using List = std::vector<Listener>;

    ListenerToken Insert(const void* object, Detail::MethodKey method, Callback fn) {
        Listener entry{Detail::NextListenerToken(), object, method,
                       std::make_shared<ListenerState>(std::move(fn))};
        auto current = _listeners.load(std::memory_order_acquire);
        for (;;) {
            auto next = std::make_shared<List>(*current);
            next->push_back(entry);
            std::shared_ptr<const List> replacement = std::move(next);
            if (_listeners.compare_exchange_weak(current, replacement, std::memory_order_acq_rel,
                                                 std::memory_order_acquire))
                return entry.Token;
        }
    }

    template <typename Match> bool Erase(Match match) {
        auto current = _listeners.load(std::memory_order_acquire);
        for (;;) {
            auto it = std::find_if(current->rbegin(), current->rend(), match);
            if (it == current->rend())
                return false;
            auto next = std::make_shared<List>(*current);
            next->erase(next->begin() + (std::distance(it, current->rend()) - 1));
            std::shared_ptr<const List> replacement = std::move(next);
            auto removed = it->State;
            if (_listeners.compare_exchange_weak(current, replacement, std::memory_order_acq_rel,
                                                 std::memory_order_acquire)) {
                removed->Removed.store(true, std::memory_order_release);
                return true;
            }
        }
    }

    AtomicSharedPtr<const List> _listeners;
};

} // namespace Engine
