#pragma once
// HeadlessRuntime: runs the engine without a window. Frames are stepped by the caller (tests, the
// automation driver) on a virtual clock, or paced in real time on the system clock. It owns the scene
// and makes it current; on destruction it tears down the scene, every coroutine still suspended and
// every queued timer, and restores the global clock.
#include "Engine/Core/Scene.h"
#include "Engine/Core/Time.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

namespace UI {
class UIDocument;
}

class HeadlessRuntime {
public:
    struct Options {
        std::string DataPath;  // persistent data folder; empty: the application default
        bool RealTime = false; // system clock and paced frames instead of a virtual clock
        UtcTime StartUtc = std::chrono::system_clock::now(); // virtual clock start
    };

    explicit HeadlessRuntime(Options options);
    ~HeadlessRuntime();
    HeadlessRuntime(const HeadlessRuntime&) = delete;
    HeadlessRuntime& operator=(const HeadlessRuntime&) = delete;

    Scene& GetScene() { return *_scene; }
    // The virtual clock (meaningful when not RealTime).
    VirtualClock& GetVirtualClock() { return _clock; }
    bool IsRealTime() const { return _options.RealTime; }

    // One frame of deltaSeconds (default: 1 / target frame rate): the clock moves, then the scheduler
    // runs, then the scene updates, then the frame hooks.
    void Step(float deltaSeconds = 0);
    // The longest a frame waits for the file worker to finish the writes asked of it.
    static constexpr int WriteWaitMs = 30'000;
    // Frames of the target frame rate until seconds of frame time have passed.
    void Advance(double seconds);
    // Steps until done() holds or maxSeconds of frame time pass; true if it held.
    bool RunUntil(const std::function<bool()>& done, double maxSeconds);
    // Real-time loop until Application::Quit; returns the exit code.
    int Run();

    void SetUtc(UtcTime utc) { _clock.SetUtc(utc); }
    void Pause();  // app to the background
    void Resume(); // back to the foreground
    bool IsPaused() const { return _paused; }

    // The document the app shows, stepped in every frame after the scene's update; it must outlive the
    // frames that step it.
    void Show(UI::UIDocument& document) { _document = &document; }

    // Called in every frame after the scene's update and the document's step.
    std::uint64_t AddFrameHook(std::function<void(float)> hook);
    void RemoveFrameHook(std::uint64_t id);

    float DefaultFrameSeconds() const;

private:
    Options _options;
    VirtualClock _clock;
    UI::UIDocument* _document = nullptr;
    std::unique_ptr<Scene> _scene;
    std::vector<std::pair<std::uint64_t, std::function<void(float)>>> _hooks;
    std::uint64_t _nextHook = 1;
    double _lastRealTime = 0;
    bool _paused = false;
};

} // namespace Engine
