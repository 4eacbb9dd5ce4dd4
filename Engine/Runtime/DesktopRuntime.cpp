#include "Engine/Runtime/DesktopRuntime.h"

#include "Engine/Core/Application.h"
#include "Engine/Core/Error.h"
#include "Engine/Core/PlayerPrefs.h"
#include "Engine/Core/Scheduler.h"
#include "Engine/Core/Task.h"
#include "Engine/Core/Time.h"

#include <SDL.h>
#include <algorithm>
#include <cstdlib>

namespace Engine {

std::optional<std::string> DesktopRuntime::WhyNoDisplay() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    bool explicitDriver = driver && *driver;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!explicitDriver && !(x11 && *x11) && !(wayland && *wayland))
        return std::string("no display found: run tessary --headless, or start it under xvfb-run");
    return std::nullopt;
}

DesktopRuntime::DesktopRuntime(Options options) : _options(std::move(options)) {
    if (auto why = WhyNoDisplay())
        throw Error(*why);
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0"); // touches come as finger events, once
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw Error(std::string("can't open a window (") + SDL_GetError() +
                    "): run tessary --headless, or start it under xvfb-run");
    _window = SDL_CreateWindow(_options.Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, _options.Width,
                               _options.Height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!_window) {
        std::string message = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw Error("can't open a window (" + message + "): run tessary --headless, or start it under xvfb-run");
    }
    _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_ACCELERATED);
    if (!_renderer)
        _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE);
    if (!_renderer) {
        std::string message = SDL_GetError();
        SDL_DestroyWindow(_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw Error("can't draw in the window: " + message);
    }
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);

    Application::ResetForRuntime();
    Application::SetPlatform("Linux");
    if (!_options.DataPath.empty())
        Application::SetPersistentDataPath(_options.DataPath);
    Application::SetOpenURLHandler([](const std::string& url) { SDL_OpenURL(url.c_str()); });
    PlayerPrefs::Reload();
    Time::SetClock(nullptr);
    _scene = std::make_unique<Scene>();
    Scene::SetCurrent(_scene.get());
    UpdateSizes();
}

DesktopRuntime::~DesktopRuntime() {
    _scene.reset();
    DestroySuspendedCoroutines();
    Scheduler::Reset();
    Application::ResetForRuntime();
    if (_renderer)
        SDL_DestroyRenderer(_renderer);
    if (_window)
        SDL_DestroyWindow(_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void DesktopRuntime::UpdateSizes() {
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(_window, &w, &h);
    SDL_GetRendererOutputSize(_renderer, &pw, &ph);
    _logicalWidth = std::max(1, w);
    _logicalHeight = std::max(1, h);
    _pixelScale = w > 0 ? static_cast<float>(pw) / static_cast<float>(w) : 1.0f;
    if (_onResize)
        _onResize(_logicalWidth, _logicalHeight);
    _needsRepaint = true;
}

void DesktopRuntime::SetPaused(bool paused) {
    if (_paused == paused)
        return;
    _paused = paused;
    _scene->SetApplicationPaused(paused);
}

void DesktopRuntime::PumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            _closed = true;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_MINIMIZED:
                _minimised = true;
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
                _minimised = false;
                UpdateSizes();
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                _focused = false;
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                _focused = true;
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED:
                UpdateSizes();
                break;
            case SDL_WINDOWEVENT_EXPOSED:
                _needsRepaint = true;
                break;
            }
            SetPaused(_minimised || !_focused);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT && _onPointer)
                _onPointer(PointerAction::Down, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && _onPointer)
                _onPointer(PointerAction::Up, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (_onPointer)
                _onPointer(PointerAction::Move, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            if (!_onPointer)
                break;
            // Finger positions are normalised to the window.
            float x = e.tfinger.x * static_cast<float>(_logicalWidth);
            float y = e.tfinger.y * static_cast<float>(_logicalHeight);
            auto action = e.type == SDL_FINGERDOWN ? PointerAction::Down
                          : e.type == SDL_FINGERUP ? PointerAction::Up
                                                   : PointerAction::Move;
            _onPointer(action, x, y);
            break;
        }
        default:
            break;
        }
    }
}

int DesktopRuntime::Run() {
    Uint64 frequency = SDL_GetPerformanceFrequency();
    Uint64 last = SDL_GetPerformanceCounter();
    while (!_closed && !Application::IsQuitRequested()) {
        int fps = Application::TargetFrameRate() > 0 ? Application::TargetFrameRate() : 60;
        double frameSeconds = 1.0 / fps;
        Uint64 frameStart = SDL_GetPerformanceCounter();
        float delta = static_cast<float>(static_cast<double>(frameStart - last) / static_cast<double>(frequency));
        last = frameStart;

        PumpEvents();
        Time::BeginFrame(delta);
        Scheduler::RunFrame();
        _scene->Update();
        if (_onFrame && _onFrame(delta))
            _needsRepaint = true;
        if (_needsRepaint && !_minimised) {
            SDL_RenderSetScale(_renderer, _pixelScale, _pixelScale);
            if (_onPaint)
                _onPaint(_renderer, _pixelScale);
            SDL_RenderPresent(_renderer);
            _needsRepaint = false;
        }
        // Pace to the frame rate; a paused app runs slowly, as a backgrounded app does.
        double elapsed = static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / static_cast<double>(frequency);
        double budget = _paused ? 0.1 : frameSeconds;
        if (elapsed < budget)
            SDL_Delay(static_cast<Uint32>((budget - elapsed) * 1000.0));
    }
    return Application::ExitCode().value_or(0);
}

} // namespace Engine
