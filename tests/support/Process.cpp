/*
 * Passes the command to the shell through popen, drains its standard output to the end, and only
 * then takes the exit status from pclose.
 */
#include "tests/support/Process.h"

#include <array>
#include <cstdio>
#include <sys/wait.h>

namespace Tests {

CommandResult RunCommand(const std::string& command) {
    CommandResult r;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return r;
    std::array<char, 65536> buf{};
    // Appending by count keeps zero bytes in the output.
    while (size_t n = std::fread(buf.data(), 1, buf.size(), pipe))
        r.Output.append(buf.data(), n);
    int status = ::pclose(pipe);
    r.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

} // namespace Tests
