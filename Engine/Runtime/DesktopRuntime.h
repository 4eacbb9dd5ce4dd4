#pragma once
// DesktopRuntime: runs the engine in an SDL2 window. Mouse and touch arrive as pointer events in
// logical pixels; minimising or losing focus pauses the app and restoring resumes it; frames are paced
// to the target frame rate, and the window is repainted only when the frame reports a change (or the
// window was exposed or resized). What is drawn, and what a pointer does, the owner decides through
// the handlers, so this layer knows nothing of the UI.
#include "Engine/Core/Scene.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

struct SDL_Window;
struct SDL_Renderer;

namespace Engine {

enum class PointerAction { Down, Move, Up };

class DesktopRuntime {
public:
    struct Options {
        std::string DataPath;
        std::string Title = "Tessary";
        int Width = 390; // logical pixels: a phone in portrait
        int Height = 844;
    };

    // Why no window can be opened here (no display), or nothing when one can.
    static std::optional<std::string> WhyNoDisplay();

    explicit DesktopRuntime(Options options); // throws Error when the window cannot be made
    ~DesktopRuntime();
    DesktopRuntime(const DesktopRuntime&) = delete;
    DesktopRuntime& operator=(const DesktopRuntime&) = delete;

    Scene& GetScene() { return *_scene; }
    SDL_Renderer* Renderer() const { return _renderer; }
    int LogicalWidth() const { return _logicalWidth; }
    int LogicalHeight() const { return _logicalHeight; }
    // Device pixels per logical pixel (2 on a high-DPI screen).
    float PixelScale() const { return _pixelScale; }

    // Called once per frame after the scene's update; returns whether anything must be repainted.
    void SetFrameHandler(std::function<bool(float deltaSeconds)> handler) { _onFrame = std::move(handler); }
    // Paints the whole window; the renderer is scaled so the painter works in logical pixels.
    void SetPaintHandler(std::function<void(SDL_Renderer*, float pixelScale)> handler) { _onPaint = std::move(handler); }
    void SetPointerHandler(std::function<void(PointerAction, float x, float y)> handler) {
        _onPointer = std::move(handler);
    }
    void SetResizeHandler(std::function<void(int width, int height)> handler) { _onResize = std::move(handler); }

    // Runs until Application::Quit or the window is closed; returns the exit code.
    int Run();

private:
    void PumpEvents();
    void UpdateSizes();
    void SetPaused(bool paused);

    Options _options;
    std::unique_ptr<Scene> _scene;
    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
    int _logicalWidth = 0, _logicalHeight = 0;
    float _pixelScale = 1;
    bool _paused = false, _minimised = false, _focused = true;
    bool _needsRepaint = true;
    bool _closed = false;
    std::function<bool(float)> _onFrame;
    std::function<void(SDL_Renderer*, float)> _onPaint;
    std::function<void(PointerAction, float, float)> _onPointer;
    std::function<void(int, int)> _onResize;
};

} // namespace Engine
