#pragma once
// Guarded steps: game code (a component's frame step, an input handler, the listeners of an event)
// run so that an error escaping it is written to the log as one line and goes no further: one broken
// screen, button or listener must not end the app.
#include "Engine/Core/Debug.h"
#include "Engine/Core/Event.h"

#include <exception>
#include <string_view>

namespace Engine {

// What a failure's log line carries after its prefix.
enum class ErrorText {
    None,        // nothing: the prefix is the whole line
    Message,     // the error's own message
    Description, // type, message and every inner error
};

// The line a failed guarded step writes.
struct FailureLine {
    std::string_view Prefix = "unhandled error: ";
    ErrorText Text = ErrorText::Description;
    LogLevel Level = LogLevel::Error;
};

// Writes `line` for `error`.
void LogFailure(const FailureLine& line, const std::exception_ptr& error);

// Runs `step`; an error escaping it is logged as `line`. Returns false when the step failed.
template <typename F> bool RunGuarded(F&& step, const FailureLine& line = {}) {
    try {
        step();
        return true;
    } catch (...) {
        LogFailure(line, std::current_exception());
    }
    return false;
}

// Raises `event`; a failing listener is logged as `line` and the listeners after it are not called.
// Returns false when a listener failed.
template <typename... Params, typename... Args>
bool InvokeGuarded(const Event<Params...>& event, const FailureLine& line, Args&&... args) {
    return RunGuarded([&] { event.Invoke(std::forward<Args>(args)...); }, line);
}

} // namespace Engine
