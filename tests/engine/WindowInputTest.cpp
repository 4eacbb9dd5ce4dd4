// Input handlers in the real window runtime, on an X server of the test's own (Xvfb): an error that
// escapes a click or key handler is logged and the game goes on; nothing reaches main.
#include "Engine/Core/Application.h"
#include "Engine/Core/Component.h"
#include "Engine/Core/Debug.h"
#include "Engine/Core/Error.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Runtime/DesktopRuntime.h"
#include "Engine/UI/Elements/Button.h"
#include "Engine/UI/UIDocument.h"
#include "tests/support/Process.h"
#include "tests/support/TestRuntime.h"

#include <SDL.h>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// An X server on a free display for the length of a test; Display() is empty when none could start.
class OwnXServer {
public:
    OwnXServer() {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        _pid = ::fork();
        if (_pid == 0) {
            ::close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x1000x24", "-nolisten",
                     "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        char c = 0;
        while (_pid > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (!number.empty())
            _display = ":" + number;
    }
    ~OwnXServer() {
        if (_pid <= 0)
            return;
        ::kill(_pid, SIGTERM);
        ::waitpid(_pid, nullptr, 0);
    }
    const std::string& Display() const { return _display; }

private:
    pid_t _pid = -1;
    std::string _display;
};

// Runs one step at a given frame, then quits the app after the last.
class FrameScript : public Engine::Component {
public:
    std::vector<std::pair<int, std::function<void()>>> Steps;

protected:
    void Update() override {
        ++_frame;
        for (auto& [at, step] : Steps)
            if (at == _frame)
                step();
        if (!Steps.empty() && _frame > Steps.back().first + 5)
            Engine::Application::Quit(0);
    }

private:
    int _frame = 0;
};

void PushClick(float x, float y) {
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = static_cast<Sint32>(x);
        e.button.y = static_cast<Sint32>(y);
        SDL_PushEvent(&e);
    }
}

void PushKey(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

Engine::UI::Button& AddButton(Engine::UI::UIDocument& document, const std::string& name, float top) {
    auto button = std::make_unique<Engine::UI::Button>();
    button->SetName(name);
    button->Style().SetFromCss("position: absolute; left: 95px; top: " +
                               std::to_string(static_cast<int>(top)) + "px; width: 200px; height: 80px;");
    return document.Root().Add(std::move(button));
}

// What a window run saw, sent from the child process that ran it.
struct WindowRun {
    int ExitCode = -1, GoodClicks = 0, KeysAfter = 0, ClickErrors = 0, KeyErrors = 0;
};

// The window runs in a child process that ends with _exit: the display libraries keep memory for the
// life of a process, which a leak check at exit would count against the test.
WindowRun RunWindowInChild(const std::string& display) {
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ::setenv("DISPLAY", display.c_str(), 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        auto log = std::make_shared<Engine::CaptureLogSink>();
        Engine::Debug::AddSink(log);
        const std::string data = Tests::MakeTempDir("tessary-window-input");
        Engine::Application::ResetForRuntime();
        WindowRun run;
        try {
            Engine::UI::UIDocument document;
            Engine::DesktopRuntime::Options options;
            options.DataPath = data;
            Engine::DesktopRuntime runtime(options);
            runtime.Show(document);
            AddButton(document, "Broken", 100).Clicked.Add([] {
                throw Engine::Error("can't create folder");
            });
            AddButton(document, "Good", 400).Clicked.Add([&] { ++run.GoodClicks; });
            // Newest first: the broken listener is asked before the counting one, which never sees that key.
            document.AddKeyListener([&](const Engine::UI::KeyEvent&) {
                ++run.KeysAfter;
                return true;
            });
            document.AddKeyListener([](const Engine::UI::KeyEvent& key) -> bool {
                if (key.Key == "Enter")
                    throw Engine::Error("can't save the word");
                return false;
            });
            auto& script = runtime.GetScene().CreateGameObject("Script").AddComponent<FrameScript>();
            // The window shows the game at its logical size on this screen: window pixels are logical ones.
            script.Steps = {{5, [] { PushClick(195, 140); }},
                            {10, [] { PushKey(SDLK_RETURN); }},
                            {15, [] { PushClick(195, 440); }},
                            {20, [] { PushKey(SDLK_a); }}};
            run.ExitCode = runtime.Run();
        } catch (...) {
            run.ExitCode = -2; // an error reached the caller of the window runtime
        }
        run.ClickErrors = static_cast<int>(log->Count("unhandled error: Engine::Error: can't create folder"));
        run.KeyErrors = static_cast<int>(log->Count("unhandled error: Engine::Error: can't save the word"));
        std::filesystem::remove_all(data);
        [[maybe_unused]] auto written = ::write(fds[1], &run, sizeof run);
        ::_exit(0);
    }
    ::close(fds[1]);
    WindowRun run;
    if (pid < 0 || ::read(fds[0], &run, sizeof run) != static_cast<ssize_t>(sizeof run))
        run = {};
    ::close(fds[0]);
    if (pid > 0)
        ::waitpid(pid, nullptr, 0);
    return run;
}

TEST(WindowInputTest, AnErrorEscapingAClickOrKeyHandlerIsLoggedAndTheGameGoesOn) {
    if (Tests::RunCommand("command -v Xvfb >/dev/null 2>&1").ExitCode != 0)
        GTEST_SKIP() << "Xvfb is not installed";
    OwnXServer x;
    if (x.Display().empty())
        GTEST_SKIP() << "Xvfb did not start";
    const auto run = RunWindowInChild(x.Display());
    EXPECT_EQ(run.ExitCode, 0) << "the window ran to the end (-2: an error escaped it)";
    EXPECT_EQ(run.GoodClicks, 1);
    EXPECT_EQ(run.KeysAfter, 1) << "only the key after the failing one reached the next listener";
    EXPECT_EQ(run.ClickErrors, 1);
    EXPECT_EQ(run.KeyErrors, 1);
}

} // namespace
