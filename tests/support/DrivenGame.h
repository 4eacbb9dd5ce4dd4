#pragma once
// The real game through its automation driver, as an end-to-end test plays it: each command is
// expected to be answered "ok" (a test failure naming the command otherwise), and the screen is read
// the way a player looks at it, topmost first.
#include "tests/support/DriverSession.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace Tests {

class DrivenGame {
public:
    // binary: the tessary executable; args: its flags besides --headless --script -.
    DrivenGame(const std::string& binary, const std::vector<std::string>& args,
               const std::string& logPath = "/dev/null");

    // Sends command and returns its answer; an answer that is not ok fails the test.
    nlohmann::json Do(const std::string& command);
    // Sends command without expecting it to succeed.
    nlohmann::json Send(const std::string& command) { return _session.Send(command); }
    // The topmost displayed element of that name (popups lie above the screen), or one with no name.
    DumpedElement Element(const std::string& name);
    std::string Text(const std::string& name) { return Element(name).Text; }
    // "quit", then the exit code.
    int Quit() { return _session.Quit(); }

private:
    DriverSession _session;
};

} // namespace Tests
