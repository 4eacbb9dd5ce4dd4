#pragma once
// Runs a shell command for end-to-end tests and collects what it printed on standard output.
#include <string>

namespace Tests {

struct CommandResult {
    int ExitCode = -1; // -1 when it did not exit normally
    std::string Output;
};

CommandResult RunCommand(const std::string& command);

} // namespace Tests
