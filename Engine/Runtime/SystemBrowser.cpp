/*
 * Opens web addresses outside the game, with two builds of the same methods: a new tab under
 * Emscripten, a child process elsewhere. On the desktop, Open records each started child in
 * _running, and Collect removes it once waitpid says it has ended. Reap polls through Collect and
 * WaitAll blocks in it. A program that starts and then fails is therefore reported by a later
 * Collect, not by Open's result.
 */
#include "Engine/Runtime/SystemBrowser.h"

#include "Engine/Core/Debug.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

// POSIX leaves this declaration to the program; it passes our own environment on to the child.
extern char** environ;
#endif

namespace Engine {

namespace {

bool IsWebAddress(const std::string& url) {
    auto startsWith = [&](std::string_view scheme) {
        return url.size() > scheme.size() &&
               std::equal(scheme.begin(), scheme.end(), url.begin(),
                          [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
    };
    return startsWith("http://") || startsWith("https://");
}

#if defined(__EMSCRIPTEN__)
// A new tab that gets no handle on the game's page.
EM_JS(void, TessaryOpenTab, (const char* url),
      { window.open(UTF8ToString(url), "_blank", "noopener,noreferrer"); });
#endif

} // namespace

SystemBrowser::SystemBrowser(std::string program) : _program(std::move(program)) {}

#if defined(__EMSCRIPTEN__)
// In the page the browser is the program: the address opens in a new tab and there is nothing to reap.
bool SystemBrowser::Open(const std::string& url) {
    if (!IsWebAddress(url)) {
        Debug::LogError("can't open \"" + url + "\": only http and https addresses open in the browser");
        return false;
    }
    TessaryOpenTab(url.c_str());
    return true;
}

void SystemBrowser::Reap() {}

void SystemBrowser::WaitAll() {}

void SystemBrowser::Collect(bool) {}
#else

bool SystemBrowser::Open(const std::string& url) {
    Reap();
    if (!IsWebAddress(url)) {
        Debug::LogError("can't open \"" + url + "\": only http and https addresses open in the browser");
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The browser gets no input of ours and none of our open files (sockets, the log file).
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Closes descriptor 3 and everything above it in the child. Output and error (1 and 2) stay
    // shared with ours.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
    // The argument array takes pointers to non-const characters, so local copies supply writable
    // buffers.
    std::string program = _program;
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // Looks the program up in PATH when its name has no slash. The error number is the return
    // value, not errno.
    int error = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        Debug::LogError("can't open " + url + ": " + _program + " could not be started (" +
                        std::strerror(error) + ")");
        return false;
    }
    _running.push_back({pid, url});
    return true;
}

void SystemBrowser::Reap() {
    if (!_running.empty())
        Collect(false);
}

void SystemBrowser::WaitAll() {
    Collect(true);
}

void SystemBrowser::Collect(bool wait) {
    // The predicate does the waiting and logging itself, and returning true drops the entry. A
    // collected child must leave the list, because the system may give its pid to another process.
    std::erase_if(_running, [&](const Child& child) {
        int status = 0;
        pid_t done;
        do
            done = waitpid(child.Pid, &status, wait ? 0 : WNOHANG);
        while (done < 0 && errno == EINTR);
        if (done == 0)
            return false; // still running
        if (done < 0)
            return true; // not ours to wait for any more
        // An exit status of zero is dropped silently; the log gets a line for failures and
        // signals.
        if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
            Debug::LogError(_program + " could not open " + child.Url + " (exit status " +
                            std::to_string(WEXITSTATUS(status)) + ")");
        else if (WIFSIGNALED(status))
            Debug::LogError(_program + " ended by signal " + std::to_string(WTERMSIG(status)) + " opening " +
                            child.Url);
        return true;
    });
}
#endif

} // namespace Engine
