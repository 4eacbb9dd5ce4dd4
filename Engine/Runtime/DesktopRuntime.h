#pragma once
// DesktopRuntime: runs the engine in an SDL2 window. The window shows one UI document (Show) through a
// DocumentView: the game keeps its logical size and aspect whatever the window's size, scaled to fit
// and drawn at the display's pixel density. Mouse and touch arrive as pointer events in logical pixels,
// the wheel scrolls, key presses go to the document's key listeners. Minimising or losing focus pauses
// the app and restoring resumes it; frames are paced to the target frame rate, and the window is
// repainted only when the document changed (or the window was exposed or resized). The document is
// painted straight into the window's own surface and only the rectangles that changed are pushed to
// the screen; where SDL offers no such surface, or SDL_RENDER_DRIVER names a driver (a GPU's), it is
// painted through a renderer and the whole frame presented. Addresses open in the system browser; the
// clipboard is the system's.
#include "Engine/Core/Scene.h"
#include "Engine/Runtime/DocumentView.h"
#include "Engine/Runtime/SystemBrowser.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;

namespace Engine {

class DesktopRuntime {
public:
    struct Options {
        std::string DataPath;
        std::string Title = "Tessary";
        int Width = 390; // logical pixels: a phone in portrait
        int Height = 844;
    };
    // The smallest window, as a share of the logical size: below it text would be too small to read.
    static constexpr float MinimumScale = 0.75f;

    // Why no window can be opened here (no display), or nothing when one can.
    static std::optional<std::string> WhyNoDisplay();

    explicit DesktopRuntime(Options options); // throws Error when the window cannot be made
    ~DesktopRuntime();
    DesktopRuntime(const DesktopRuntime&) = delete;
    DesktopRuntime& operator=(const DesktopRuntime&) = delete;

    Scene& GetScene() { return *_scene; }

    // The document the window shows, stepped once per frame after the scene's update; it must outlive
    // the runtime's Run. Its viewport becomes the logical size of the options.
    void Show(UI::UIDocument& document);

    // Runs until Application::Quit or the window is closed; returns the exit code.
    int Run();
    // Called on the main thread right after each frame the window presented.
    void SetPresentedHook(std::function<void()> hook) { _presented = std::move(hook); }

    // What one presented frame cost (benchmarks): its work from its start to the end of its present, not
    // the wait for the next frame, and the share of the game's pixels it painted.
    struct FrameRecord {
        long long EndEpochMs = 0; // the wall clock at the end of the present
        double WorkMs = 0;
        double PaintedShare = 0;
    };
    // From now on, every presented frame is recorded in memory (nothing is written during play).
    void RecordFrames() { _recordFrames = true; }
    const std::vector<FrameRecord>& FrameRecords() const { return _frames; }

private:
    bool UseWindowSurface();
    void MakeRenderer();
    void Present();
    void RecordFrame(std::uint64_t frameStart, std::uint64_t frequency);
    void PumpEvents();
    void UpdateSizes();
    void SetPaused(bool paused);
    UI::Point MousePosition() const;

    Options _options;
    std::unique_ptr<Scene> _scene;
    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr; // none where the window's surface is painted in place
    bool _inPlace = false;
    // Goes before the renderer: its painter's textures belong to the renderer.
    std::unique_ptr<DocumentView> _view;
    SystemBrowser _browser;
    UI::Size _windowSize, _drawableSize;
    bool _paused = false, _minimised = false, _focused = true;
    bool _needsRepaint = true;
    bool _pushWhole = true; // the next present sends the whole surface, not only what changed
    bool _closed = false;
    std::function<void()> _presented;
    bool _recordFrames = false;
    std::vector<FrameRecord> _frames;
};

} // namespace Engine
