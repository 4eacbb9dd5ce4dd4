#pragma once
// A running `tessary --headless --script -` for end-to-end tests: one command in, its one JSON answer
// out, so a test can look at the screen (dump) before it decides what to type next. The game's log
// (its standard error) goes to logPath; the process is ended when the session is. RunDriverScript runs
// a whole script at once instead.
#include <nlohmann/json.hpp>
#include <string>
#include <sys/types.h>
#include <vector>

namespace Tests {

class DriverSession {
public:
    // binary: the tessary executable; args: its flags besides --headless --script -.
    DriverSession(const std::string& binary, const std::vector<std::string>& args,
                  const std::string& logPath = "/dev/null");
    ~DriverSession();
    DriverSession(const DriverSession&) = delete;
    DriverSession& operator=(const DriverSession&) = delete;

    // Sends one command and returns its answer ({"ok":false,...} when the game said so; throws when the
    // game is gone).
    nlohmann::json Send(const std::string& command);
    // "quit", then waits for the exit; returns the exit code (-1 when it did not exit normally).
    int Quit();
    bool IsRunning() const { return _pid > 0; }

private:
    pid_t _pid = -1;
    int _toGame = -1;
    int _fromGame = -1;
    std::string _pending; // read past the last answer
};

// What a driver `dump` says about the displayed elements, searched by name.
struct DumpedElement {
    std::string Type, Name, Text;
    std::vector<std::string> Classes;
    bool Visible = false;
    float Value = 0;                     // progress bars
    std::vector<std::string> ChildTexts; // the non-empty texts of its descendant labels and buttons
    float X = 0, Y = 0, Width = 0, Height = 0;
    bool HasClass(const std::string& c) const;
};
// Every element named name in a dump tree (depth first), displayed or not.
std::vector<DumpedElement> FindInDump(const nlohmann::json& tree, const std::string& name);

// A whole `tessary --headless --script FILE` run: what it answered and what it logged.
struct DriverRun {
    int ExitCode = -1;                   // -1 when it did not exit normally
    std::vector<nlohmann::json> Answers; // one a command, in order
    std::string Output;                  // its standard output as written: the answers
    std::string Errors;                  // its standard error: the game's log
};
// Runs binary --headless --script FILE args, FILE holding script (one command a line), to its end.
DriverRun RunDriverScript(const std::string& binary, const std::string& script,
                          const std::vector<std::string>& args);
// The texts of a `log` answer's lines, in order (none for an answer of another command).
std::vector<std::string> LogTexts(const nlohmann::json& logAnswer);

} // namespace Tests
