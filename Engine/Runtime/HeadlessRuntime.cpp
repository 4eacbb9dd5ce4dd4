/*
 * Drives the engine's process-wide services (application state, clock, scheduler, current scene)
 * one frame at a time. Step is where a frame happens; Advance, RunUntil and Run are loops around
 * it that differ in when they stop. On the virtual clock a frame moves time by the length Step is
 * given, while in real time Step replaces that length with the measured one. The constructor and
 * destructor both reset global state, so two runtimes alive at once would disturb each other.
 */
#include "Engine/Runtime/HeadlessRuntime.h"

#include "Engine/Core/Application.h"
#include "Engine/Core/Files.h"
#include "Engine/Core/PlayerPrefs.h"
#include "Engine/Core/Scheduler.h"
#include "Engine/Core/Task.h"
#include "Engine/UI/UIDocument.h"

#include <chrono>
#include <thread>

namespace Engine {

HeadlessRuntime::HeadlessRuntime(Options options) : _options(std::move(options)), _clock(_options.StartUtc) {
    Application::ResetForRuntime();
    Application::SetPlatform("Headless");
    if (!_options.DataPath.empty())
        Application::SetPersistentDataPath(_options.DataPath);
    PlayerPrefs::Reload();
    // A null clock selects the system clock. This comes before the first MonotonicSeconds reading
    // below, which must be taken from the clock that Step later compares it with.
    Time::SetClock(_options.RealTime ? nullptr : &_clock);
    _lastRealTime = Time::MonotonicSeconds();
    _scene = std::make_unique<Scene>();
    Scene::SetCurrent(_scene.get());
}

HeadlessRuntime::~HeadlessRuntime() {
    _scene.reset();
    DestroySuspendedCoroutines();
    Scheduler::Reset();
    // The global clock may point at _clock, so it is let go before that member is destroyed.
    Time::SetClock(nullptr);
    Application::ResetForRuntime();
}

// A target rate of zero or less counts as unset and gives 1/60 of a second.
float HeadlessRuntime::DefaultFrameSeconds() const {
    int fps = Application::TargetFrameRate();
    return 1.0f / static_cast<float>(fps > 0 ? fps : 60);
}

void HeadlessRuntime::Step(float deltaSeconds) {
    if (deltaSeconds <= 0)
        deltaSeconds = DefaultFrameSeconds();
    // Virtual frames would outrun the file worker by thousands a second: a frame here starts once the
    // files asked for are written, as a window's next frame nearly always does.
    Files::WaitForWrites(WriteWaitMs);
    if (_options.RealTime) {
        double now = Time::MonotonicSeconds();
        deltaSeconds = static_cast<float>(now - _lastRealTime);
        _lastRealTime = now;
    } else {
        _clock.Advance(deltaSeconds);
    }
    Time::BeginFrame(deltaSeconds);
    Scheduler::RunFrame();
    _scene->Update();
    if (_document)
        _document->Update(deltaSeconds);
    // The loop runs over a copy, so a hook may add or remove hooks without invalidating it. Such a
    // change counts from the next frame: a hook removed by an earlier one still runs this time.
    auto hooks = _hooks;
    for (auto& [id, hook] : hooks)
        hook(deltaSeconds);
}

void HeadlessRuntime::Advance(double seconds) {
    const float frame = DefaultFrameSeconds();
    double left = seconds;
    // The last frame is cut to what remains: at 60 frames a second, Advance(0.04) steps about
    // 0.0167, 0.0167 and 0.0067. The tolerance stops rounding left-overs from causing one more,
    // almost empty frame.
    while (left > 1e-9) {
        float dt = static_cast<float>(std::min<double>(frame, left));
        Step(dt);
        left -= dt;
    }
}

// The condition is tested before the first frame, so one that already holds returns true without
// stepping.
bool HeadlessRuntime::RunUntil(const std::function<bool()>& done, double maxSeconds) {
    double elapsed = 0;
    while (!done()) {
        if (elapsed >= maxSeconds || Application::IsQuitRequested())
            return done();
        if (_options.RealTime)
            std::this_thread::sleep_for(std::chrono::duration<double>(DefaultFrameSeconds()));
        double before = Time::MonotonicSeconds();
        Step();
        elapsed += Time::MonotonicSeconds() - before;
    }
    return true;
}

int HeadlessRuntime::Run() {
    while (!Application::IsQuitRequested()) {
        if (_options.RealTime)
            std::this_thread::sleep_for(std::chrono::duration<double>(DefaultFrameSeconds()));
        Step();
    }
    return Application::ExitCode().value_or(0);
}

void HeadlessRuntime::Pause() {
    if (_paused)
        return;
    _paused = true;
    _scene->SetApplicationPaused(true);
}

void HeadlessRuntime::Resume() {
    if (!_paused)
        return;
    _paused = false;
    _scene->SetApplicationPaused(false);
}

std::uint64_t HeadlessRuntime::AddFrameHook(std::function<void(float)> hook) {
    _hooks.emplace_back(_nextHook, std::move(hook));
    // Ids count up from 1 and are not reused, so removing an old id twice can't hit a newer hook.
    return _nextHook++;
}

void HeadlessRuntime::RemoveFrameHook(std::uint64_t id) {
    std::erase_if(_hooks, [id](auto& h) { return h.first == id; });
}

} // namespace Engine
