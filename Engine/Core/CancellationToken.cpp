/*
 * Tokens and their source share one state object, through which Cancel reaches the registered
 * callbacks.
 */
#include "Engine/Core/CancellationToken.h"

#include "Engine/Core/Error.h"

namespace Engine {

void CancellationToken::ThrowIfCancellationRequested() const {
    if (IsCancellationRequested())
        throw OperationCanceledError();
}

std::uint64_t CancellationToken::Register(std::function<void()> callback) const {
    // Ids start at 1, so 0 means nothing was stored and is harmless to pass to Unregister.
    if (!_state)
        return 0;
    if (_state->Cancelled) {
        callback();
        return 0;
    }
    auto id = _state->NextId++;
    _state->Callbacks.emplace(id, std::move(callback));
    return id;
}

void CancellationToken::Unregister(std::uint64_t id) const {
    if (_state)
        _state->Callbacks.erase(id);
}

void CancellationTokenSource::Cancel() {
    if (_state->Cancelled)
        return;
    _state->Cancelled = true;
    // Moved out first so callbacks may register or unregister without disturbing this loop.
    auto callbacks = std::move(_state->Callbacks);
    _state->Callbacks.clear();
    for (auto& [id, cb] : callbacks)
        cb();
}

} // namespace Engine
