#pragma once
// WhenAll: a task that ends when every given task has ended. It fails with the error of the first task
// (in list order) that failed, after all have ended; an empty list completes at once.
#include "Engine/Core/Task.h"

#include <vector>

namespace Engine {

Task<void> WhenAll(std::vector<Task<void>> tasks);

} // namespace Engine
