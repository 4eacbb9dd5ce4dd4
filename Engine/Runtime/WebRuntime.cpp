#include "Engine/Runtime/WebRuntime.h"

#include "Engine/Core/Application.h"
#include "Engine/Core/Debug.h"
#include "Engine/Core/Error.h"
#include "Engine/Core/Files.h"
#include "Engine/Runtime/IndexedDbFolder.h"
#include "Engine/Runtime/SdlKeys.h"
#include "Engine/Runtime/SdlWindow.h"
#include "Engine/Runtime/SystemBrowser.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

namespace Engine {

namespace {

// clang-format off
EM_JS(int, TessaryPageWidth, (), { return Math.max(1, Math.floor(window.innerWidth)); });
EM_JS(int, TessaryPageHeight, (), { return Math.max(1, Math.floor(window.innerHeight)); });

// The asynchronous clipboard needs a secure page and the player's permission; a failure is logged.
EM_JS(void, TessaryCopyText, (const char* text), {
    const value = UTF8ToString(text);
    function failed(why) {
        const message = allocateUTF8("can't put the text on the clipboard: " + why);
        _TessaryLogError(message);
        _free(message);
    }
    if (!navigator.clipboard || !navigator.clipboard.writeText) {
        failed("this page has no clipboard access");
        return;
    }
    navigator.clipboard.writeText(value).catch(function(e) { failed(String((e && e.message) || e)); });
});
// clang-format on

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void TessaryLogError(const char* text) {
    Debug::LogError(text);
}

WebRuntime::WebRuntime(Options options) : _options(std::move(options)) {
    HeadlessRuntime::Options frames;
    frames.DataPath = _options.DataPath;
    frames.RealTime = true;
    _frames = std::make_unique<HeadlessRuntime>(frames);
    Application::SetPlatform("Web");

    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0"); // touches come as finger events, once
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw Error(std::string("can't draw in the page (") + SDL_GetError() + ")");
    _window =
        SDL_CreateWindow("Tessary", 0, 0, TessaryPageWidth(), TessaryPageHeight(), SDL_WINDOW_ALLOW_HIGHDPI);
    if (_window)
        _renderer = CreateWindowRenderer(_window);
    if (!_renderer) {
        // What was made is undone before saying why, as the destructor of an object never made won't.
        std::string message = SDL_GetError();
        CloseWindow(_window, nullptr);
        throw Error("can't draw in the page (" + message + ")");
    }

    // A flush to IndexedDB is what makes a write count, as the disk's is on the desktop.
    Files::SetFlusher([] { return IndexedDbFolder::Flush(); });
    Application::SetOpenURLHandler([](const std::string& url) { SystemBrowser().Open(url); });
    Application::SetClipboardHandler([](const std::string& text) { TessaryCopyText(text.c_str()); });

    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false,
                                   [](int, const EmscriptenUiEvent*, void* self) -> EM_BOOL {
                                       static_cast<WebRuntime*>(self)->FitToPage();
                                       return false;
                                   });
    // Animation frames stop in a hidden page: the pause is delivered from the event itself.
    emscripten_set_visibilitychange_callback(
        this, false, [](int, const EmscriptenVisibilityChangeEvent* e, void* self) -> EM_BOOL {
            static_cast<WebRuntime*>(self)->SetHidden(e->hidden != 0);
            return false;
        });
    FitToPage();
}

WebRuntime::~WebRuntime() {
    emscripten_cancel_main_loop();
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, false, nullptr);
    emscripten_set_visibilitychange_callback(nullptr, false, nullptr);
    Files::SetFlusher(nullptr);
    _view.reset();
    _frames.reset();
    CloseWindow(_window, _renderer);
}

void WebRuntime::Show(UI::UIDocument& document) {
    _frames->Show(document);
    _view = std::make_unique<DocumentView>(
        document, UI::Size{static_cast<float>(_options.Width), static_cast<float>(_options.Height)});
    FitToPage();
}

void WebRuntime::FitToPage() {
    // The canvas takes the page's size in CSS pixels and device pixels behind them (SDL's high-DPI canvas).
    SDL_SetWindowSize(_window, TessaryPageWidth(), TessaryPageHeight());
    const auto sizes = FitViewToWindow(_window, _renderer, _view.get());
    _windowSize = sizes.Window;
    _drawableSize = sizes.Drawable;
    _needsRepaint = true;
}

void WebRuntime::SetHidden(bool hidden) {
    if (_hidden == hidden)
        return;
    _hidden = hidden;
    if (hidden) {
        _frames->Pause();
        FlushChanges(); // a hidden page may be closed without another frame
    } else {
        _frames->Resume();
    }
    _needsRepaint = true;
}

// Writes that nobody waits for (settings, answers, sessions) reach IndexedDB with the frame that made
// them; a failure nobody waits for is logged with the folder, as every unobserved task error is.
void WebRuntime::FlushChanges() {
    if (Files::ChangeCount() == _flushedChanges)
        return;
    _flushedChanges = Files::ChangeCount();
    (void)IndexedDbFolder::Flush();
}

void WebRuntime::Start(std::function<void()> afterEachFrame) {
    _afterEachFrame = std::move(afterEachFrame);
    // 0 frames a second: the browser's animation frames, at the display's rate.
    emscripten_set_main_loop_arg(&WebRuntime::OnAnimationFrame, this, 0, false);
}

void WebRuntime::OnAnimationFrame(void* self) {
    try {
        static_cast<WebRuntime*>(self)->Frame();
    } catch (const std::exception& e) {
        Debug::LogError("frame failed: " + DescribeError(e));
    }
}

void WebRuntime::Frame() {
    if (Application::IsQuitRequested()) {
        emscripten_cancel_main_loop();
        return;
    }
    PumpEvents();
    _frames->Step();
    if (_view && _view->Frame(0))
        _needsRepaint = true;
    if (_needsRepaint && _view) {
        _view->Paint(_renderer);
        SDL_RenderPresent(_renderer);
        _needsRepaint = false;
    }
    if (_afterEachFrame)
        _afterEachFrame();
    FlushChanges();
}

void WebRuntime::PumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (!_view)
            continue;
        switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                _view->Pointer(e.type == SDL_MOUSEBUTTONDOWN ? PointerAction::Down : PointerAction::Up,
                               {static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                _view->Pointer(PointerAction::Move,
                               {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
            break;
        case SDL_MOUSEWHEEL: {
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            _view->Wheel({static_cast<float>(x), static_cast<float>(y)}, e.wheel.preciseX, -e.wheel.preciseY);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            // Finger positions are normalised to the canvas.
            UI::Point p{e.tfinger.x * _windowSize.Width, e.tfinger.y * _windowSize.Height};
            _view->Pointer(e.type == SDL_FINGERDOWN ? PointerAction::Down
                           : e.type == SDL_FINGERUP ? PointerAction::Up
                                                    : PointerAction::Move,
                           p);
            break;
        }
        case SDL_KEYDOWN:
            if (auto key = KeyEventFromSdl(e.key.keysym.sym, e.key.keysym.mod, e.key.repeat != 0))
                _view->Key(*key);
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_LEAVE)
                _view->PointerLeave();
            else if (e.window.event == SDL_WINDOWEVENT_EXPOSED)
                _needsRepaint = true;
            break;
        default:
            break;
        }
    }
}

} // namespace Engine
