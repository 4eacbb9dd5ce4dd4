#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Engine::UI {

// Identifies one registered callback; unique within the process, never 0.
using CallbackToken = std::uint64_t;

inline CallbackToken NextCallbackToken() {
    static CallbackToken next = 0;
    return ++next;
}

// Callbacks run in the order they were added. A callback may add or remove callbacks, and may destroy
// the list's owner: a callback removed before its turn is skipped, one added runs from the next Invoke.
template <class... Args> class CallbackList {
public:
    CallbackToken Add(std::function<void(Args...)> callback) {
        auto entry = std::make_shared<Entry>();
        entry->Token = NextCallbackToken();
        entry->Callback = std::move(callback);
        _entries.push_back(entry);
        return entry->Token;
    }
    // Returns false when no callback has this token.
    bool Remove(CallbackToken token) {
        auto it = std::find_if(_entries.begin(), _entries.end(), [&](auto& e) { return e->Token == token; });
        if (it == _entries.end())
            return false;
        (*it)->Removed = true;
        _entries.erase(it);
        return true;
    }
    void Clear() {
        for (auto& e : _entries)
            e->Removed = true;
        _entries.clear();
    }
    bool Empty() const { return _entries.empty(); }
    std::size_t Count() const { return _entries.size(); }

    void Invoke(Args... args) const {
        auto snapshot = _entries; // the list may change or die while callbacks run
        for (auto& e : snapshot)
            if (!e->Removed)
                e->Callback(args...);
    }

private:
    struct Entry {
        CallbackToken Token = 0;
        std::function<void(Args...)> Callback;
        bool Removed = false;
    };
    std::vector<std::shared_ptr<Entry>> _entries;
};

} // namespace Engine::UI
