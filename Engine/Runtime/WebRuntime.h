#pragma once
// WebRuntime: runs the engine in a web page, on the page's canvas. Frames come from the browser's
// animation frames (nothing blocks the page); the scene, clocks and frame steps are a real-time
// HeadlessRuntime's, so the automation driver steps the same runtime it steps on the desktop. The canvas
// fills the page at the device's pixel ratio and the document keeps its logical size inside it
// (DocumentView). Mouse, touch and keys arrive as on the desktop; a hidden page pauses the app and a
// shown one resumes it. The data folder lives in the browser's IndexedDB (IndexedDbFolder): a write is
// lasting once Files::WhenFlushed says so. Addresses open in a new tab; the clipboard is the browser's.
#include "Engine/Runtime/DocumentView.h"
#include "Engine/Runtime/HeadlessRuntime.h"

#include <functional>
#include <memory>
#include <string>

struct SDL_Window;
struct SDL_Renderer;

namespace Engine {

class WebRuntime {
public:
    struct Options {
        std::string DataPath; // a folder of the page's file system kept in IndexedDB
        int Width = 390;      // logical pixels: a phone in portrait
        int Height = 844;
    };

    explicit WebRuntime(Options options); // throws Error when the canvas cannot be drawn on
    ~WebRuntime();
    WebRuntime(const WebRuntime&) = delete;
    WebRuntime& operator=(const WebRuntime&) = delete;

    Scene& GetScene() { return _frames->GetScene(); }
    HeadlessRuntime& Frames() { return *_frames; }

    // The document the canvas shows; it must outlive the runtime.
    void Show(UI::UIDocument& document);

    // Runs frames on the browser's animation frames from now on and returns at once; afterEachFrame (if
    // any) runs after every frame. The runtime must then live as long as the page.
    void Start(std::function<void()> afterEachFrame = {});

private:
    static void OnAnimationFrame(void* self);
    void Frame();
    void PumpEvents();
    void FitToPage();
    void SetHidden(bool hidden);
    void FlushChanges();

    Options _options;
    std::unique_ptr<HeadlessRuntime> _frames;
    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
    std::unique_ptr<DocumentView> _view; // before the renderer: its painter's textures are the renderer's
    UI::Size _windowSize, _drawableSize;
    std::function<void()> _afterEachFrame;
    std::uint64_t _flushedChanges = 0;
    bool _needsRepaint = true;
    bool _hidden = false;
};

} // namespace Engine
