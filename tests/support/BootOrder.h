#pragma once
// Checks a boot's log lines against the game's boot tree: "booting: " before "done: " for every
// service, a dependant's "booting: " after its parent's "done: ", a service's "completed: " after the
// "completed: " of every node beneath it, "booting: EnvironmentService" first and "boot completed" last.
#include <string>
#include <vector>

namespace Tests {

// Empty when the order holds; otherwise what is wrong, one problem per entry.
std::vector<std::string> CheckBootOrder(const std::vector<std::string>& lines);

} // namespace Tests
