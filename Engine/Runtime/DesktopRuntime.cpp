/*
 * Opens an SDL window and drives the engine from it, one loop turn per frame. Each turn takes in
 * the waiting events, steps the scheduler, the scene and then the document's view, and paints if
 * something asked for it. Event handling and resizing don't paint: they set flags that the loop
 * and Present read later. Drawing goes one of two ways, chosen once at construction: into the
 * window's own surface or through a renderer. The constructor must finish before anything else,
 * since the loop and the pause handling use the scene without checking it.
 */
#include "Engine/Runtime/DesktopRuntime.h"

#include "Engine/Core/Application.h"
#include "Engine/Core/Debug.h"
#include "Engine/Core/Error.h"
#include "Engine/Core/PlayerPrefs.h"
#include "Engine/Core/Scheduler.h"
#include "Engine/Core/Task.h"
#include "Engine/Core/Time.h"
#include "Engine/Runtime/SdlKeys.h"
#include "Engine/Runtime/SdlWindow.h"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace Engine {

// Judges by the environment alone and opens nothing. A driver named in SDL_VIDEODRIVER counts as
// enough even without a display; a variable that is set but empty counts as unset.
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
    // The window's surface in memory the display shares (not one kept by a renderer behind it): what
    // the painter leaves there is what the screen shows, so a frame pushes only what it changed.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw Error(std::string("can't open a window (") + SDL_GetError() +
                    "): run tessary --headless, or start it under xvfb-run");
    // The logical size, smaller where the screen is: a laptop screen may be lower than a phone is tall.
    float initialScale = 1;
    // On a usable area of 1366x768 the height decides: 0.95 * 768 / 844 is about 0.864, so the
    // window opens at 337x730. An area 600 high would give 0.675, which is raised to 0.75. If SDL
    // can't tell the area, the scale stays 1.
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0)
        initialScale =
            std::clamp(std::min(0.95f * static_cast<float>(usable.h) / static_cast<float>(_options.Height),
                                0.95f * static_cast<float>(usable.w) / static_cast<float>(_options.Width)),
                       MinimumScale, 1.0f);
    _window =
        SDL_CreateWindow(_options.Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         static_cast<int>(std::lround(static_cast<float>(_options.Width) * initialScale)),
                         static_cast<int>(std::lround(static_cast<float>(_options.Height) * initialScale)),
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!_window) {
        // Copied before the shutdown, which may change SDL's error text. The destructor doesn't
        // run when a constructor throws, so the subsystems are closed by hand here.
        std::string message = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw Error("can't open a window (" + message +
                    "): run tessary --headless, or start it under xvfb-run");
    }
    // The surface is tried first, and a renderer is made only when that fails; the two aren't used
    // together on one window.
    if (!UseWindowSurface())
        MakeRenderer();
    // Rounded up so the window can't go below the share: 390x844 gives 293x633.
    SDL_SetWindowMinimumSize(_window,
                             static_cast<int>(std::ceil(static_cast<float>(_options.Width) * MinimumScale)),
                             static_cast<int>(std::ceil(static_cast<float>(_options.Height) * MinimumScale)));

    Application::ResetForRuntime();
    Application::SetPlatform("Linux");
    if (!_options.DataPath.empty())
        Application::SetPersistentDataPath(_options.DataPath);
    // The handler holds this, so it must not be called after the runtime is gone.
    Application::SetOpenURLHandler([this](const std::string& url) { _browser.Open(url); });
    Application::SetClipboardHandler([](const std::string& text) {
        if (SDL_SetClipboardText(text.c_str()) != 0)
            Debug::LogError(std::string("can't put the text on the clipboard: ") + SDL_GetError());
    });
    PlayerPrefs::Reload();
    Time::SetClock(nullptr);
    _scene = std::make_unique<Scene>();
    Scene::SetCurrent(_scene.get());
    // No view exists yet, so this only records the sizes and asks for a whole repaint; Show calls
    // it again for the view.
    UpdateSizes();
}

// The view is dropped by hand because members are destroyed only after this body, when CloseWindow
// has already been given the renderer that owns the painter's textures.
DesktopRuntime::~DesktopRuntime() {
    _scene.reset();
    _view.reset();
    DestroySuspendedCoroutines();
    Scheduler::Reset();
    Application::ResetForRuntime();
    CloseWindow(_window, _renderer);
}

bool DesktopRuntime::UseWindowSurface() {
    // A render driver asked for by name (SDL_RENDER_DRIVER=opengl, say) draws through a renderer.
    const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    // Unset, empty and "software" all go on to try the surface; any other name leads to
    // MakeRenderer.
    if (driver && *driver && std::string_view(driver) != "software")
        return false;
    // UpdateSizes and Present branch on this flag, so it must be settled before either runs.
    _inPlace = SDL_GetWindowSurface(_window) != nullptr;
    return _inPlace;
}

// Called from the constructor, so a failure has to close the window here: the destructor won't
// run.
void DesktopRuntime::MakeRenderer() {
    _renderer = CreateWindowRenderer(_window);
    if (!_renderer) {
        std::string message = SDL_GetError();
        CloseWindow(_window, nullptr);
        throw Error("can't draw in the window: " + message);
    }
}

// A second call replaces the view. The new one starts as if the window had the logical size, and
// UpdateSizes at once gives it the real sizes.
void DesktopRuntime::Show(UI::UIDocument& document) {
    _view = std::make_unique<DocumentView>(
        document, UI::Size{static_cast<float>(_options.Width), static_cast<float>(_options.Height)});
    UpdateSizes();
}

void DesktopRuntime::UpdateSizes() {
    // Window units and device pixels are kept apart: at a density of 2, a 390x844 window has
    // 780x1688 pixels to draw in. If the surface can't be had, the pixel size stays 0x0.
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(_window, &w, &h);
    if (_inPlace) {
        // The game is fitted into the surface it is painted in, whatever its density.
        if (SDL_Surface* surface = SDL_GetWindowSurface(_window)) {
            pw = surface->w;
            ph = surface->h;
        }
    } else {
        SDL_GetRendererOutputSize(_renderer, &pw, &ph);
    }
    _windowSize = {static_cast<float>(w), static_cast<float>(h)};
    _drawableSize = {static_cast<float>(pw), static_cast<float>(ph)};
    if (_view) {
        _view->Resize(_windowSize, _drawableSize);
        if (_inPlace)
            _view->TargetLost(); // SDL makes the window's surface anew for its new size
    }
    _needsRepaint = true;
    _pushWhole = true;
}

UI::Point DesktopRuntime::MousePosition() const {
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    return {static_cast<float>(x), static_cast<float>(y)};
}

// Acts only on a change, so a run of window events tells the scene once.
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
            // Only noted here: the loop finishes the current frame before it ends.
            _closed = true;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_MINIMIZED:
                // Kept apart from focus, so a window restored without focus stays paused until
                // focus comes back.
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
                _pushWhole = true; // the screen lost what it showed; the kept pixels did not
                break;
            case SDL_WINDOWEVENT_LEAVE:
                if (_view)
                    _view->PointerLeave();
                break;
            }
            // Worked out after every window event, whichever flag it touched; SetPaused drops the
            // repeats.
            SetPaused(_minimised || !_focused);
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            // The kept frame is gone with the renderer's targets.
            if (_view)
                _view->TargetLost();
            _needsRepaint = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID && _view)
                _view->Pointer(e.type == SDL_MOUSEBUTTONDOWN ? PointerAction::Down : PointerAction::Up,
                               {static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID && _view)
                _view->Pointer(PointerAction::Move,
                               {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
            break;
        case SDL_MOUSEWHEEL:
            if (_view) {
                // A preciseY of 1 reaches the view as -1, or as 1 when the direction is flipped.
                float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                // SDL counts up (away from the player) as positive; the document scrolls down for positive.
                _view->Wheel(MousePosition(), flip * e.wheel.preciseX, -flip * e.wheel.preciseY);
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            if (!_view)
                break;
            // Finger positions are normalised to the window.
            UI::Point p{e.tfinger.x * _windowSize.Width, e.tfinger.y * _windowSize.Height};
            // A touch at 0.5, 0.5 in a 390x844 window lands at 195, 422, in the same window units
            // as the mouse.
            auto action = e.type == SDL_FINGERDOWN ? PointerAction::Down
                          : e.type == SDL_FINGERUP ? PointerAction::Up
                                                   : PointerAction::Move;
            _view->Pointer(action, p);
            break;
        }
        case SDL_KEYDOWN:
            if (_view)
                if (auto key = KeyEventFromSdl(e.key.keysym.sym, e.key.keysym.mod, e.key.repeat != 0))
                    _view->Key(*key);
            break;
        default:
            break;
        }
    }
}

void DesktopRuntime::Present() {
    if (!_inPlace) {
        if (_view)
            _view->Paint(_renderer);
        SDL_RenderPresent(_renderer);
        return;
    }
    // Made anew by SDL after a resize; the view notices a new surface and paints it whole.
    SDL_Surface* surface = SDL_GetWindowSurface(_window);
    // Returning here leaves _pushWhole set, so the first surface that is painted still goes out
    // whole.
    if (!surface || !_view)
        return;
    std::vector<UI::PixelRect> changed = _view->PaintInPlace(surface);
    // After an exposure the document may have no changes and the list may be empty, so the whole
    // surface is pushed without looking at it.
    if (_pushWhole) {
        SDL_UpdateWindowSurface(_window);
        _pushWhole = false;
        return;
    }
    std::vector<SDL_Rect> rects;
    rects.reserve(changed.size());
    for (const UI::PixelRect& r : changed)
        rects.push_back({r.X, r.Y, r.Width, r.Height});
    if (!rects.empty())
        SDL_UpdateWindowSurfaceRects(_window, rects.data(), static_cast<int>(rects.size()));
}

void DesktopRuntime::RecordFrame(Uint64 frameStart, Uint64 frequency) {
    FrameRecord record;
    // Counter ticks become milliseconds: 5,000,000 ticks at 1,000,000,000 per second are 5 ms.
    record.WorkMs = 1000.0 * static_cast<double>(SDL_GetPerformanceCounter() - frameStart) /
                    static_cast<double>(frequency);
    record.EndEpochMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    if (_view) {
        const UI::UIDocument::PaintStats& stats = _view->LastPaintStats();
        // Guards the division; without pixels the share stays 0. Painting 32,916 of 329,160 pixels
        // gives 0.1.
        if (stats.TargetPixels > 0)
            record.PaintedShare =
                static_cast<double>(stats.PixelsPainted) / static_cast<double>(stats.TargetPixels);
    }
    _frames.push_back(record);
}

int DesktopRuntime::Run() {
    Uint64 frequency = SDL_GetPerformanceFrequency();
    Uint64 last = SDL_GetPerformanceCounter();
    while (!_closed && !Application::IsQuitRequested()) {
        // Read anew each turn, so a changed rate takes effect on the next frame; zero or less
        // means 60.
        int fps = Application::TargetFrameRate() > 0 ? Application::TargetFrameRate() : 60;
        double frameSeconds = 1.0 / fps;
        Uint64 frameStart = SDL_GetPerformanceCounter();
        // Measured from start to start, so it includes the last frame's wait. The first delta is
        // close to zero.
        float delta =
            static_cast<float>(static_cast<double>(frameStart - last) / static_cast<double>(frequency));
        last = frameStart;

        // Input comes first, so the scheduler, scene and document see it in the same frame.
        PumpEvents();
        Time::BeginFrame(delta);
        Scheduler::RunFrame();
        _scene->Update();
        if (_view && _view->Frame(delta))
            _needsRepaint = true;
        // While minimised the flag stays set, and the pending paint happens after the window is
        // restored.
        if (_needsRepaint && !_minimised) {
            Present();
            _needsRepaint = false;
            // Recorded before the hook runs, so the hook's time isn't counted as the frame's work.
            if (_recordFrames)
                RecordFrame(frameStart, frequency);
            if (_presented)
                _presented();
        }
        _browser.Reap();
        // Pace to the frame rate; a paused app runs slowly, as a backgrounded app does.
        double elapsed =
            static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / static_cast<double>(frequency);
        // Paused, the loop turns at most about ten times a second.
        double budget = _paused ? 0.1 : frameSeconds;
        // With 6 ms of work at 60 frames a second, 10.67 ms remain and the cast waits 10. A frame
        // over its budget doesn't wait, and the lost time isn't made up later.
        if (elapsed < budget)
            SDL_Delay(static_cast<Uint32>((budget - elapsed) * 1000.0));
    }
    // Closing the window without an exit code set returns 0.
    return Application::ExitCode().value_or(0);
}

} // namespace Engine
