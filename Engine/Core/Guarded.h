#pragma once
// RunGuarded: runs one step of game code (a component's frame step, an input handler) so that an
// error escaping it is logged ("unhandled error: " and its description) and goes no further: one
// broken screen or button must not end the app. Returns false when the step failed.
#include "Engine/Core/Debug.h"
#include "Engine/Core/Error.h"

#include <exception>
#include <string>

namespace Engine {

template <typename F> bool RunGuarded(F&& step) {
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        Debug::LogError("unhandled error: " + DescribeError(e));
    } catch (...) {
        Debug::LogError("unhandled error: unknown error");
    }
    return false;
}

} // namespace Engine
