/*
 * Runs the game as a child process and talks to it over two pipes, or runs it once on a script
 * file. A session writes one command line and reads until a full answer line has come, so commands
 * and answers stay in step. The process id and the pipe ends are -1 once given up, which tells
 * Quit, Send and the destructor what is left to do. The dump helpers turn the JSON tree into flat
 * records.
 */
#include "tests/support/DriverSession.h"

#include "tests/support/Process.h"
#include "tests/support/TestRuntime.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Tests {

DriverSession::DriverSession(const std::string& binary, const std::vector<std::string>& args,
                             const std::string& logPath) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The child keeps only the copies made as 0 and 1. If it held the write end of its own input,
    // it would never see that input end.
    for (int fd : {in[0], in[1], out[0], out[1]})
        posix_spawn_file_actions_addclose(&actions, fd);
    std::vector<std::string> all{binary, "--headless", "--script", "-"};
    all.insert(all.end(), args.begin(), args.end());
    // These pointers lead into the strings of all, which must stay unchanged until the spawn; the
    // list ends with a null pointer.
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const int spawned = ::posix_spawn(&_pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    _toGame = in[1];
    _fromGame = out[0];
    if (spawned != 0) {
        _pid = -1;
        throw std::runtime_error("can't start " + binary);
    }
}

// After Quit both the input and the process id are -1, so only the output pipe is left to close.
// Otherwise the game is told to terminate and waited for, which leaves no zombie.
DriverSession::~DriverSession() {
    if (_toGame >= 0)
        ::close(_toGame);
    if (_pid > 0) {
        ::kill(_pid, SIGTERM);
        ::waitpid(_pid, nullptr, 0);
    }
    if (_fromGame >= 0)
        ::close(_fromGame);
}

nlohmann::json DriverSession::Send(const std::string& command) {
    if (_pid <= 0)
        throw std::runtime_error("the game has ended");
    std::string line = command + "\n";
    if (::write(_toGame, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        throw std::runtime_error("the game does not read its commands");
    // One read may bring part of a line or more than one. Bytes after the newline stay in
    // _pending: of "A\nB", A is the answer and B begins the next.
    for (;;) {
        auto end = _pending.find('\n');
        if (end != std::string::npos) {
            auto answer = _pending.substr(0, end);
            _pending.erase(0, end + 1);
            return nlohmann::json::parse(answer);
        }
        char buf[65536];
        const ssize_t n = ::read(_fromGame, buf, sizeof buf);
        // Zero means that the game closed its output, so no full answer can come any more.
        if (n <= 0)
            throw std::runtime_error("the game ended while answering: " + command);
        _pending.append(buf, static_cast<size_t>(n));
    }
}

int DriverSession::Quit() {
    if (_pid <= 0)
        return -1;
    // The answer to quit is read before the input is closed and the exit awaited; a game that is
    // already gone makes this throw.
    Send("quit");
    ::close(_toGame);
    _toGame = -1;
    int status = 0;
    ::waitpid(_pid, &status, 0);
    _pid = -1;
    // A game ended by a signal gives -1, as does a second Quit.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool DumpedElement::HasClass(const std::string& c) const {
    return std::find(Classes.begin(), Classes.end(), c) != Classes.end();
}

namespace {
// Starts at the children, so an element's own text is not among its ChildTexts; visibility is not
// looked at.
void Texts(const nlohmann::json& node, std::vector<std::string>& out) {
    for (const auto& child : node.value("children", nlohmann::json::array())) {
        const auto type = child.value("type", "");
        if ((type == "Label" || type == "Button") && !child.value("text", "").empty())
            out.push_back(child.value("text", ""));
        Texts(child, out);
    }
}

void Collect(const nlohmann::json& node, const std::string& name, std::vector<DumpedElement>& out) {
    if (node.value("name", "") == name) {
        DumpedElement e;
        e.Type = node.value("type", "");
        e.Name = name;
        e.Text = node.value("text", "");
        e.Classes = node.value("classes", std::vector<std::string>{});
        e.Visible = node.value("visible", false);
        e.Value = node.value("value", 0.0f);
        Texts(node, e.ChildTexts);
        // A matching node must have a rect, or at() throws; the other fields fall back to
        // defaults.
        const auto& r = node.at("rect");
        e.X = r.value("x", 0.0f);
        e.Y = r.value("y", 0.0f);
        e.Width = r.value("width", 0.0f);
        e.Height = r.value("height", 0.0f);
        out.push_back(std::move(e));
    }
    // The search goes on below a match, so nested elements of the same name are found too, the
    // outer one first.
    for (const auto& child : node.value("children", nlohmann::json::array()))
        Collect(child, name, out);
}
} // namespace

std::vector<DumpedElement> FindInDump(const nlohmann::json& tree, const std::string& name) {
    std::vector<DumpedElement> out;
    Collect(tree, name, out);
    return out;
}

namespace {
std::string ShellQuoted(const std::string& text) {
    std::string out = "'";
    // A single quote can't stand inside single quotes, so it closes them, adds an escaped quote
    // and opens them again: it's becomes 'it'\''s'.
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}
} // namespace

DriverRun RunDriverScript(const std::string& binary, const std::string& script,
                          const std::vector<std::string>& args) {
    const auto dir = MakeTempDir("tessary-script");
    std::ofstream(dir + "/script.txt") << script;
    std::string command = ShellQuoted(binary) + " --headless --script " + ShellQuoted(dir + "/script.txt");
    for (const auto& a : args)
        command += " " + ShellQuoted(a);
    // The log goes to a file of its own, since each line of standard output is parsed as JSON
    // below.
    command += " 2>" + ShellQuoted(dir + "/stderr.txt");
    auto run = RunCommand(command);
    DriverRun r;
    r.ExitCode = run.ExitCode;
    r.Output = run.Output;
    r.Errors = ReadBytes(dir + "/stderr.txt");
    // Removed before the parsing, so an answer that is not JSON throws without leaving the folder
    // behind.
    std::filesystem::remove_all(dir);
    std::istringstream in(run.Output);
    for (std::string line; std::getline(in, line);)
        r.Answers.push_back(nlohmann::json::parse(line));
    return r;
}

std::vector<std::string> LogTexts(const nlohmann::json& logAnswer) {
    std::vector<std::string> out;
    for (const auto& line : logAnswer.value("lines", nlohmann::json::array()))
        out.push_back(line.at("text").get<std::string>());
    return out;
}

} // namespace Tests
