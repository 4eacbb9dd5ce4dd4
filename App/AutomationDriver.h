#pragma once
// The automation driver: runs the real game headless and reads one command a line, answering each
// with one JSON line ({"ok":true,...} or {"ok":false,"error":"..."}). Commands:
//   tap NAME [N]        tap the N-th (1-based) displayed element named NAME at its centre; an element that
//                       is missing, or covered by another at that point, is an error and nothing is tapped
//   type LETTERS        tap, for each letter, the displayed button whose text is that letter
//   submit WORD         submit WORD as the enter key does; answers whether it was accepted, and the
//                       rejection's message
//   key NAME            press a key on the keyboard: a letter (either case), Backspace, Enter, Space,
//                       Escape, Tab, Shift+Tab (focus forward and back), or another key's name
//   advance SECONDS     run frames for that much game time
//   clock ISO-8601-UTC  set the wall clock
//   pause | resume      send the app to the background / bring it back
//   dump                the UI tree as JSON
//   screenshot PATH     paint the screen offscreen and save a PNG
//   log                 the log lines since the last "log"
//   wait NAME [SECONDS] run frames until NAME is displayed (default 10 s)
//   frames              how many frames ran since the last "frames", and the longest one in real time
//   quit                end (exit code 0, or the game's own exit code)
#include "Engine/Core/Debug.h"
#include "Engine/Runtime/HeadlessRuntime.h"
#include "Engine/UI/UIDocument.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>

namespace App {

class AutomationDriver {
public:
    AutomationDriver(Engine::HeadlessRuntime& runtime, Engine::UI::UIDocument& document,
                     std::shared_ptr<Engine::CaptureLogSink> log);
    ~AutomationDriver();
    AutomationDriver(const AutomationDriver&) = delete;
    AutomationDriver& operator=(const AutomationDriver&) = delete;

    // Runs commands until quit, the end of input or the game quitting; returns the exit code.
    int Run(std::istream& in, std::ostream& out);
    // One command; the JSON answer. Sets done when the session is over.
    std::string Execute(const std::string& line, bool& done);

private:
    // A command's handler: the words after the command's name, and done to end the session.
    using Command = std::string (*)(AutomationDriver& driver, std::istream& args, bool& done);
    static const std::unordered_map<std::string_view, Command>& Commands();

    std::string Tap(const std::string& name, int nth);
    // Taps as "tap" does; why it could not, or nothing when it tapped.
    std::optional<std::string> TapElement(const std::string& name, int nth);
    std::string Type(const std::string& letters);
    std::string Submit(const std::string& word);
    std::string Key(std::string name);
    Engine::UI::VisualElement* FindDisplayed(const std::string& name, int nth);
    void Frame();
    // Frames for seconds of game time, or until done() holds (true then).
    bool RunFrames(double seconds, const std::function<bool()>& done);
    static constexpr float NetworkFrameSeconds = 0.0001f;

    Engine::HeadlessRuntime& _runtime;
    Engine::UI::UIDocument& _document;
    std::shared_ptr<Engine::CaptureLogSink> _log;
    std::uint64_t _frameHook = 0;
    std::optional<std::chrono::steady_clock::time_point> _lastFrame;
    std::chrono::steady_clock::duration _longestFrame{};
    std::uint64_t _frames = 0;
};

} // namespace App
