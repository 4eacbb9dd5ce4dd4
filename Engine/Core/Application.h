#pragma once
// Application-wide facilities the game asks of the engine. The runtime installs the handlers that
// reach the platform (quitting, opening an address, the clipboard); without them the requests are only
// recorded.
#include <functional>
#include <optional>
#include <string>

namespace Engine {

class Application {
public:
    static constexpr int NeverSleep = -1; // screen sleep timeout: never dim or lock

    static int TargetFrameRate() { return _targetFrameRate; }
    static void SetTargetFrameRate(int fps) { _targetFrameRate = fps; }
    static int SleepTimeout() { return _sleepTimeout; }
    static void SetSleepTimeout(int timeout) { _sleepTimeout = timeout; }

    // The version name of this build (the project version), e.g. "0.1.0".
    static std::string Version();
    // The build number, as configured for this build.
    static std::string BuildNumber();
    // What the engine runs on: "Linux", "Headless", "Android".
    static const std::string& Platform() { return _platform; }
    static void SetPlatform(std::string name) { _platform = std::move(name); }
    // Whether the system asks apps to keep motion down; none when the platform does not say (SDL 2 on the
    // desktop reports nothing). A runtime that can read it sets it.
    static std::optional<bool> SystemPrefersReducedMotion() { return _systemReducedMotion; }
    static void SetSystemPrefersReducedMotion(std::optional<bool> reduced) { _systemReducedMotion = reduced; }

    // Ends the app with exitCode at the end of the current frame.
    static void Quit(int exitCode = 0);
    static bool IsQuitRequested() { return _exitCode.has_value(); }
    static std::optional<int> ExitCode() { return _exitCode; }
    // Opens an address in the system browser.
    static void OpenURL(const std::string& url);
    static const std::string& LastOpenedURL() { return _lastOpenedUrl; }
    // The clipboard: the last text set here (the runtime also puts it on the system's clipboard).
    static void SetClipboardText(const std::string& text);
    static std::string ClipboardText() { return _clipboardText; }

    // The folder where the app keeps files that survive restarts; created on first use, owner-only.
    static const std::string& PersistentDataPath();
    static void SetPersistentDataPath(std::string path);
    // The desktop default: $XDG_DATA_HOME/tessary, else ~/.local/share/tessary.
    static std::string DefaultDataPath();

    // The runtime's side.
    static void SetQuitHandler(std::function<void(int)> handler) { _quitHandler = std::move(handler); }
    static void SetOpenURLHandler(std::function<void(const std::string&)> handler) {
        _openUrlHandler = std::move(handler);
    }
    static void SetClipboardHandler(std::function<void(const std::string&)> handler) {
        _clipboardHandler = std::move(handler);
    }
    static void ResetForRuntime(); // clears the quit request, the recorded requests and the handlers

private:
    static inline int _targetFrameRate = -1;
    static inline int _sleepTimeout = 0;
    static inline std::string _platform = "Linux";
    static inline std::optional<bool> _systemReducedMotion;
    static inline std::optional<int> _exitCode;
    static inline std::string _lastOpenedUrl;
    static inline std::string _clipboardText;
    static inline std::string _dataPath;
    static inline std::function<void(int)> _quitHandler;
    static inline std::function<void(const std::string&)> _openUrlHandler;
    static inline std::function<void(const std::string&)> _clipboardHandler;
};

} // namespace Engine
