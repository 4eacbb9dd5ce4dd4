#pragma once
// Cancellation: a CancellationTokenSource hands out tokens; Cancel() tells every holder once.
// Callbacks registered on a token run inside Cancel(), on the caller's thread (the main thread).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace Engine {

namespace Detail {
struct CancellationState {
    bool Cancelled = false;
    std::uint64_t NextId = 1;
    std::map<std::uint64_t, std::function<void()>> Callbacks;
};
} // namespace Detail

class CancellationToken {
public:
    CancellationToken() = default; // a token that is never cancelled
    static CancellationToken None() { return {}; }

    bool CanBeCanceled() const { return _state != nullptr; }
    bool IsCancellationRequested() const { return _state && _state->Cancelled; }
    // Throws OperationCanceledError when cancellation was requested.
    void ThrowIfCancellationRequested() const;
    // Runs callback on cancellation (at once if it already happened); returns an id for Unregister.
    std::uint64_t Register(std::function<void()> callback) const;
    void Unregister(std::uint64_t id) const;

private:
    friend class CancellationTokenSource;
    explicit CancellationToken(std::shared_ptr<Detail::CancellationState> s) : _state(std::move(s)) {}
    std::shared_ptr<Detail::CancellationState> _state;
};

class CancellationTokenSource {
public:
    CancellationTokenSource() : _state(std::make_shared<Detail::CancellationState>()) {}
    CancellationToken Token() const { return CancellationToken(_state); }
    bool IsCancellationRequested() const { return _state->Cancelled; }
    void Cancel();

private:
    std::shared_ptr<Detail::CancellationState> _state;
};

} // namespace Engine
