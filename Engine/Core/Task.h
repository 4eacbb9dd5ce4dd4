#pragma once
// Task<T>: the result of an asynchronous operation, written as a C++20 coroutine.
//
// Contract:
// - Hot: calling a coroutine that returns Task<T> runs its body at once, on the caller's stack, up to
//   its first real suspension (a timer, the next frame, an unfinished task). Nothing is queued.
// - Awaiting a finished task continues at once. Awaiting an unfinished one suspends the awaiter; it is
//   resumed by whoever finishes the task, on that thread: in this engine always the main thread.
//   Any number of coroutines may await the same task; they resume in the order they began to wait.
// - An error thrown in the body is stored and rethrown to every awaiter (and by GetResult).
// - A task is a shared handle: copies refer to the same operation; dropping every copy does not stop
//   it. A task that fails and whose error nobody ever observed logs "unhandled error: " and the error's
//   full description once, when its last handle goes. Work that nobody awaits goes through
//   RunDetached (Detached.h), which stops it once the component it belongs to is destroyed.
// - TaskCompletionSource<T> makes a task that callback-based code completes by hand.
#include "Engine/Core/Coroutine.h"

#include <cassert>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace Engine {

template <typename T = void> class Task;

namespace Detail {

void ReportUnobservedTaskError(const std::exception_ptr& error);

// Coroutine frames that are suspended when the runtime shuts down are destroyed by it, so that an
// operation still waiting at exit (a timer, a poll) is released instead of leaked.
void RegisterFrame(std::coroutine_handle<> frame);
void UnregisterFrame(void* frameAddress);

// Names one suspension of one frame: a frame destroyed meanwhile is not resumed, even when a new frame
// has since been made at the same address.
struct FrameTicket {
    void* Address = nullptr;
    std::uint64_t Serial = 0;
};
FrameTicket TicketOf(std::coroutine_handle<> frame);
// Resumes the frame unless it is gone or the runtime is tearing frames down; a frame whose owner has
// been destroyed (BindFrameToOwner) is destroyed instead of resumed.
void ResumeIfAlive(const FrameTicket& ticket);
void BindFrameToOwner(void* frameAddress, std::shared_ptr<const bool> ownerAlive);

class TaskStateBase {
public:
    TaskStateBase() = default;
    TaskStateBase(const TaskStateBase&) = delete;
    TaskStateBase& operator=(const TaskStateBase&) = delete;
    ~TaskStateBase() {
        if (_error && !_observed)
            ReportUnobservedTaskError(_error);
    }

    bool IsDone() const { return _done; }
    bool IsFaulted() const { return _done && _error != nullptr; }
    // The coroutine frame that will finish this task, while it exists.
    void* Frame() const { return _frame; }
    void SetFrame(void* frame) { _frame = frame; }
    const std::exception_ptr& Error() const { return _error; }
    void MarkObserved() { _observed = true; }

    void OnDone(std::function<void()> callback) {
        if (_done)
            callback();
        else
            _continuations.push_back(std::move(callback));
    }

    void Fail(std::exception_ptr e) {
        _error = std::move(e);
        Finish();
    }

    void Finish() {
        assert(!_done);
        _done = true;
        auto continuations = std::move(_continuations);
        _continuations.clear();
        for (auto& c : continuations)
            c();
    }

    void RethrowIfFailed() {
        _observed = true;
        if (_error)
            std::rethrow_exception(_error);
    }

private:
    bool _done = false;
    bool _observed = false;
    void* _frame = nullptr;
    std::exception_ptr _error;
    std::vector<std::function<void()>> _continuations;
};

template <typename T> class TaskState : public TaskStateBase {
public:
    void SetValue(T value) {
        _value.emplace(std::move(value));
        Finish();
    }
    void StageValue(T value) { _value.emplace(std::move(value)); }
    T& Value() {
        RethrowIfFailed();
        return *_value;
    }

private:
    std::optional<T> _value;
};

template <> class TaskState<void> : public TaskStateBase {
public:
    void SetValue() { Finish(); }
    void Value() { RethrowIfFailed(); }
};

template <typename T> class PromiseBase {
public:
    PromiseBase() : _state(std::make_shared<TaskState<T>>()) {}
    ~PromiseBase() {
        UnregisterFrame(_state->Frame());
        _state->SetFrame(nullptr);
    }

    std::suspend_never initial_suspend() noexcept { return {}; }

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        template <typename P> void await_suspend(std::coroutine_handle<P> frame) noexcept {
            // The body is done: release the frame first, then wake the awaiters, which may run for long.
            // Only locals are touched after destroy(): this awaiter lived in the frame.
            auto state = frame.promise()._state;
            auto error = std::move(frame.promise()._pending);
            frame.destroy();
            if (error)
                state->Fail(std::move(error));
            else
                state->Finish();
        }
        void await_resume() const noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { _pending = std::current_exception(); }

    std::shared_ptr<TaskState<T>> _state;
    std::exception_ptr _pending;
};

} // namespace Detail

namespace Detail {
// co_return value; for Task<T>, co_return; for Task<void>.
template <typename T> struct ReturnChannel : PromiseBase<T> {
    template <typename U> void return_value(U&& v) { this->_state->StageValue(T(std::forward<U>(v))); }
};
template <> struct ReturnChannel<void> : PromiseBase<void> {
    void return_void() {}
};
} // namespace Detail

template <typename T> class Task {
public:
    using ValueType = T;
    using Result = std::conditional_t<std::is_void_v<T>, void, std::add_lvalue_reference_t<T>>;

    struct promise_type : Detail::ReturnChannel<T> {
        promise_type() {
            auto frame = std::coroutine_handle<promise_type>::from_promise(*this);
            this->_state->SetFrame(frame.address());
            Detail::RegisterFrame(frame);
        }
        Task get_return_object() { return Task(this->_state); }
    };

    Task() = default;
    explicit Task(std::shared_ptr<Detail::TaskState<T>> state) : _state(std::move(state)) {}

    template <typename U = T>
        requires(!std::is_void_v<U>)
    static Task FromResult(U value) {
        auto s = std::make_shared<Detail::TaskState<T>>();
        s->SetValue(std::move(value));
        return Task(std::move(s));
    }
    template <typename U = T>
        requires std::is_void_v<U>
    static Task CompletedTask() {
        auto s = std::make_shared<Detail::TaskState<void>>();
        s->SetValue();
        return Task(std::move(s));
    }
    static Task FromException(std::exception_ptr e) {
        auto s = std::make_shared<Detail::TaskState<T>>();
        s->Fail(std::move(e));
        return Task(std::move(s));
    }

    bool IsValid() const { return _state != nullptr; }
    bool IsCompleted() const { return _state && _state->IsDone(); }
    bool IsFaulted() const { return _state && _state->IsFaulted(); }
    // The error of a failed task (null otherwise); reading it counts as observing it.
    std::exception_ptr Exception() const {
        if (!_state)
            return {};
        _state->MarkObserved();
        return _state->Error();
    }
    // The value of a finished task; rethrows its error.
    Result GetResult() const { return _state->Value(); }
    // Calls back once the task has ended (at once if it has).
    void OnCompleted(std::function<void()> callback) const { _state->OnDone(std::move(callback)); }

    auto operator co_await() const noexcept {
        struct Awaiter {
            std::shared_ptr<Detail::TaskState<T>> State;
            bool await_ready() const noexcept { return State->IsDone(); }
            void await_suspend(std::coroutine_handle<> awaiting) const {
                State->OnDone([ticket = Detail::TicketOf(awaiting)] { Detail::ResumeIfAlive(ticket); });
            }
            T await_resume() const {
                if constexpr (std::is_void_v<T>)
                    State->Value();
                else
                    return std::move(State->Value());
            }
        };
        return Awaiter{_state};
    }

    const std::shared_ptr<Detail::TaskState<T>>& State() const { return _state; }

private:
    std::shared_ptr<Detail::TaskState<T>> _state;
};

// Completes a task by hand: SetResult / SetException once; later calls are ignored (Try...).
template <typename T = void> class TaskCompletionSource {
public:
    TaskCompletionSource() : _state(std::make_shared<Detail::TaskState<T>>()) {}

    Task<T> GetTask() const { return Task<T>(_state); }
    bool IsCompleted() const { return _state->IsDone(); }

    template <typename U = T>
        requires(!std::is_void_v<U>)
    bool TrySetResult(U value) {
        if (_state->IsDone())
            return false;
        _state->SetValue(std::move(value));
        return true;
    }
    template <typename U = T>
        requires std::is_void_v<U>
    bool TrySetResult() {
        if (_state->IsDone())
            return false;
        _state->SetValue();
        return true;
    }
    bool TrySetException(std::exception_ptr e) {
        if (_state->IsDone())
            return false;
        _state->Fail(std::move(e));
        return true;
    }

private:
    std::shared_ptr<Detail::TaskState<T>> _state;
};

// Shuts down every coroutine frame still suspended (the runtime calls this when it ends).
void DestroySuspendedCoroutines();
size_t SuspendedCoroutineCount();

} // namespace Engine
