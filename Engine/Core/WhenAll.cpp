#include "Engine/Core/WhenAll.h"

namespace Engine {

Task<void> WhenAll(std::vector<Task<void>> tasks) {
    std::exception_ptr first;
    // The tasks are already running (hot), so waiting for them one after another waits for all.
    for (auto& t : tasks) {
        try {
            co_await t;
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

} // namespace Engine
