#pragma once
// SystemBrowser: opens web addresses in the desktop's browser by starting xdg-open. The address goes to
// the program as one argument, with no shell between (posix_spawn), so nothing in it can become a
// command; only http and https addresses are opened, so an address can never name a local file or
// program. Failures are logged, never thrown: the game goes on without the page.
#include <string>
#include <sys/types.h>
#include <vector>

namespace Engine {

class SystemBrowser {
public:
    explicit SystemBrowser(std::string program = "xdg-open");
    // Programs still running are left to finish on their own.
    ~SystemBrowser() = default;
    SystemBrowser(const SystemBrowser&) = delete;
    SystemBrowser& operator=(const SystemBrowser&) = delete;

    // Starts the program for url; false (with an error line in the log) when url is not a web address
    // or the program cannot start.
    bool Open(const std::string& url);
    // Collects the programs that have ended, logging those that failed; never waits. The runtime calls
    // it every frame.
    void Reap();
    // Waits until every started program has ended (tests).
    void WaitAll();
    std::size_t RunningCount() const { return _running.size(); }

private:
    struct Child {
        pid_t Pid;
        std::string Url;
    };
    void Collect(bool wait);

    std::string _program;
    std::vector<Child> _running;
};

} // namespace Engine
