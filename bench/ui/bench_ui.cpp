// Frame costs of a 500-element screen: an idle frame, a full relayout and a full software paint, and
// the paint the window does.
#include "Engine/Runtime/DocumentView.h"
#include "Engine/UI/Elements/Button.h"
#include "Engine/UI/Elements/Label.h"
#include "Engine/UI/Elements/ProgressBar.h"
#include "Engine/UI/Elements/ScrollView.h"
#include "Engine/UI/Paint/OffscreenCanvas.h"
#include "Engine/UI/UIDocument.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>

namespace {

using namespace Engine::UI;

constexpr const char* ScreenCss = R"css(
.screen { flex-grow: 1; padding: 16px; background-color: #faf7f0; }
.header { flex-direction: row; justify-content: space-between; align-items: center; margin-bottom: 8px; }
.title { font-size: 28px; font-weight: bold; color: #222; }
.icon { width: 36px; height: 36px; border-radius: 50%; background-color: #e8e2d4; padding: 0; }
ProgressBar { margin-bottom: 8px; }
.found { height: 220px; background-color: white; border-radius: 12px; border-width: 1px; border-color: #ddd; }
.found-row { flex-direction: row; justify-content: space-between; padding: 4px 10px; }
.word { font-size: 15px; color: #333; }
.points { font-size: 13px; color: #999; }
.typed { flex-direction: row; justify-content: center; height: 44px; margin: 8px; }
.letter { font-size: 30px; font-weight: bold; color: #222; }
.letter.center { color: #d9a400; }
.keys { flex-direction: row; flex-wrap: wrap; justify-content: center; width: 300px; align-self: center; }
.key { width: 84px; height: 96px; margin: 2px; shape: hexagon-pointy; border-radius: 8px;
       background-color: #e6e6e6; font-size: 30px; font-weight: bold; }
.key.center { background-color: #f2b705; color: white; }
.actions { flex-direction: row; justify-content: space-evenly; margin-top: 12px; }
.pill { border-radius: 50%; border-width: 2px; border-color: #222; background-color: white; }
.dark .screen { background-color: #1c1c1e; }
.dark .word { color: #eee; }
)css";

// The same look with its colours as custom properties, the dark theme a palette on the root.
constexpr const char* ScreenVariablesCss = R"css(
.root { --paper: #faf7f0; --ink: #222; --word: #333; --muted: #999; --chip: #e8e2d4; --key: #e6e6e6;
        --card: white; --line: #ddd; --accent: #f2b705; --accent-ink: #d9a400; }
.dark.root { --paper: #1c1c1e; --word: #eee; }
.screen { flex-grow: 1; padding: 16px; background-color: var(--paper); }
.header { flex-direction: row; justify-content: space-between; align-items: center; margin-bottom: 8px; }
.title { font-size: 28px; font-weight: bold; color: var(--ink); }
.icon { width: 36px; height: 36px; border-radius: 50%; background-color: var(--chip); padding: 0; }
ProgressBar { margin-bottom: 8px; }
.found { height: 220px; background-color: var(--card); border-radius: 12px; border-width: 1px;
         border-color: var(--line); }
.found-row { flex-direction: row; justify-content: space-between; padding: 4px 10px; }
.word { font-size: 15px; color: var(--word); }
.points { font-size: 13px; color: var(--muted); }
.typed { flex-direction: row; justify-content: center; height: 44px; margin: 8px; }
.letter { font-size: 30px; font-weight: bold; color: var(--ink); }
.letter.center { color: var(--accent-ink); }
.keys { flex-direction: row; flex-wrap: wrap; justify-content: center; width: 300px; align-self: center; }
.key { width: 84px; height: 96px; margin: 2px; shape: hexagon-pointy; border-radius: 8px;
       background-color: var(--key); font-size: 30px; font-weight: bold; }
.key.center { background-color: var(--accent); color: var(--card); }
.actions { flex-direction: row; justify-content: space-evenly; margin-top: 12px; }
.pill { border-radius: 50%; border-width: 2px; border-color: var(--ink); background-color: var(--card); }
)css";

// About 500 elements: header, progress bar, a found-word list of 100 rows, typed letters, seven
// hexagonal keys and action buttons, and padding rows.
std::unique_ptr<UIDocument> MakeScreen(Size viewport = {390, 844}, const char* css = ScreenCss) {
    auto doc = std::make_unique<UIDocument>(viewport);
    doc->AddStyleSheet(StyleSheet::Parse(css, "bench.css"));
    auto screen = std::make_unique<VisualElement>("Root");
    screen->AddClass("screen");
    auto& header = screen->Add(std::make_unique<VisualElement>());
    header.AddClass("header");
    for (const char* name : {"HelpButton", "SettingsButton"}) {
        auto& b = header.Add(std::make_unique<Button>("?"));
        b.SetName(name);
        b.AddClass("icon");
    }
    header.Insert(1, std::make_unique<Label>("Tessary")).AddClass("title");
    auto& bar = screen->Add(std::make_unique<ProgressBar>());
    bar.SetValue(42);
    bar.SetTitle("Versatile");
    auto& found = screen->Add(std::make_unique<ScrollView>());
    found.AddClass("found");
    for (int i = 0; i < 100; ++i) {
        auto& row = found.Add(std::make_unique<VisualElement>());
        row.AddClass("found-row");
        row.Add(std::make_unique<Label>("WORD" + std::to_string(i))).AddClass("word");
        row.Add(std::make_unique<Label>("(" + std::to_string(i % 9 + 1) + ")")).AddClass("points");
        row.Add(std::make_unique<VisualElement>());
    }
    auto& typed = screen->Add(std::make_unique<VisualElement>());
    typed.AddClass("typed");
    for (const char* letter : {"P", "L", "A", "N", "E"})
        typed.Add(std::make_unique<Label>(letter)).AddClass("letter");
    auto& keys = screen->Add(std::make_unique<VisualElement>());
    keys.AddClass("keys");
    for (const char* letter : {"A", "C", "E", "L", "N", "P", "T"}) {
        auto& key = keys.Add(std::make_unique<Button>(letter));
        key.AddClass("key");
        if (std::string(letter) == "E")
            key.AddClass("center");
    }
    auto& actions = screen->Add(std::make_unique<VisualElement>());
    actions.AddClass("actions");
    for (const char* text : {"Erase", "Shuffle", "Enter"})
        actions.Add(std::make_unique<Button>(text)).AddClass("pill");
    for (int i = 0; i < 40; ++i) {
        auto& filler = screen->Add(std::make_unique<VisualElement>());
        filler.Add(std::make_unique<VisualElement>());
        filler.Style().SetHeight(Length::Px(0));
    }
    doc->Root().Add(std::move(screen));
    doc->Update(0);
    return doc;
}

int CountElements(const VisualElement& e) {
    int n = 1;
    for (std::size_t i = 0; i < e.HierarchyChildCount(); ++i)
        n += CountElements(e.HierarchyChildAt(i));
    return n;
}

// Goal: under 50 us, with nothing resolved, laid out or painted.
void BM_IdleFrame(benchmark::State& state) {
    auto doc = MakeScreen();
    OffscreenCanvas canvas(doc->ViewportSize(), 1, doc->Fonts());
    doc->Paint(canvas.GetPainter());
    int work = 0;
    for (auto _ : state) {
        doc->Update(1.0f / 60);
        if (doc->NeedsRepaint())
            doc->Paint(canvas.GetPainter());
        work += doc->LastStats().StylesResolved + doc->LastStats().ElementsLaidOut;
    }
    state.counters["elements"] = CountElements(doc->Root());
    state.counters["work"] = work;
}
BENCHMARK(BM_IdleFrame);

// Goal: under 1 ms. The viewport width changes every iteration, so every element gets new constraints.
void BM_FullRelayout(benchmark::State& state) {
    auto doc = MakeScreen();
    bool wide = false;
    int laidOut = 0;
    for (auto _ : state) {
        wide = !wide;
        doc->SetViewportSize({wide ? 391.0f : 390.0f, 844});
        doc->ResolvePending();
        laidOut = doc->LastStats().ElementsLaidOut;
        doc->Update(0); // resets the counters
    }
    state.counters["elements"] = CountElements(doc->Root());
    state.counters["laidOut"] = laidOut;
}
BENCHMARK(BM_FullRelayout)->Unit(benchmark::kMicrosecond);

// A class on the root that stylesheets test in ancestor position: every element re-resolves.
void BM_FullRestyle(benchmark::State& state) {
    auto doc = MakeScreen();
    for (auto _ : state) {
        doc->Root().ToggleClass("dark");
        doc->Update(0);
    }
    state.counters["resolved"] = doc->LastStats().StylesResolved;
}
BENCHMARK(BM_FullRestyle)->Unit(benchmark::kMicrosecond);

// The same switch when the theme is a palette of custom properties on the root.
void BM_FullRestyleThemedByVariables(benchmark::State& state) {
    auto doc = MakeScreen({390, 844}, ScreenVariablesCss);
    for (auto _ : state) {
        doc->Root().ToggleClass("dark");
        doc->Update(0);
    }
    state.counters["resolved"] = doc->LastStats().StylesResolved;
}
BENCHMARK(BM_FullRestyleThemedByVariables)->Unit(benchmark::kMicrosecond);

// Goal: under 4 ms at 390 x 844 (pixel scale 1). Arg: pixel scale.
void BM_FullSoftwarePaint(benchmark::State& state) {
    auto doc = MakeScreen();
    float scale = static_cast<float>(state.range(0));
    OffscreenCanvas canvas(doc->ViewportSize(), scale, doc->Fonts());
    doc->Paint(canvas.GetPainter()); // first paint renders text and masks into textures
    for (auto _ : state)
        doc->Paint(canvas.GetPainter());
    state.counters["pixels"] = canvas.PixelWidth() * canvas.PixelHeight();
}
BENCHMARK(BM_FullSoftwarePaint)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The window's paint: the document through its DocumentView (one painter kept for the renderer) into a
// software renderer, as the window draws without a GPU. Arg: pixel scale (2: a high-DPI display).
// Counter "textures": textures made per frame after the first (0 while the painter's caches hold).
void BM_WindowPaint(benchmark::State& state) {
    auto doc = MakeScreen();
    float scale = static_cast<float>(state.range(0));
    Size window = doc->ViewportSize();
    OffscreenCanvas target(window, scale, doc->Fonts()); // painted through its renderer, not its painter
    Engine::DocumentView view(*doc, window);
    view.Resize(window, {static_cast<float>(target.PixelWidth()), static_cast<float>(target.PixelHeight())});
    view.Paint(target.Renderer());
    auto before = SdlPainter::TexturesCreated();
    for (auto _ : state) {
        doc->InvalidateAll(); // every pixel, as a frame that repaints the whole document
        view.Frame(1.0f / 60);
        view.Paint(target.Renderer());
    }
    state.counters["textures"] = benchmark::Counter(
        static_cast<double>(SdlPainter::TexturesCreated() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WindowPaint)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The player's typing, a key a frame: a letter added to the typed word, then erased again.
class Typist {
public:
    explicit Typist(UIDocument& doc) : _typed(doc.Root().Q("", "typed")) {}
    void Next() {
        if (_add)
            _typed->Add(std::make_unique<Label>("T")).AddClass("letter");
        else
            _typed->RemoveAt(_typed->ChildCount() - 1);
        _add = !_add;
    }

private:
    VisualElement* _typed;
    bool _add = true;
};

// A frame while the player types: a letter added to the typed word (or, every other frame, erased), the
// frame's update and the window's paint of what changed, into a software renderer. Goal: no more than
// the floor's full repaint below. Counter "painted": the share of the window's pixels painted a frame
// (goal: under a tenth). Arg: pixel scale.
void BM_TypingFrame(benchmark::State& state) {
    auto doc = MakeScreen();
    float scale = static_cast<float>(state.range(0));
    Size window = doc->ViewportSize();
    OffscreenCanvas target(window, scale, doc->Fonts());
    Engine::DocumentView view(*doc, window);
    view.Resize(window, {static_cast<float>(target.PixelWidth()), static_cast<float>(target.PixelHeight())});
    view.Paint(target.Renderer());
    Typist typist(*doc);
    double painted = 0;
    for (auto _ : state) {
        typist.Next();
        view.Frame(1.0f / 60);
        view.Paint(target.Renderer());
        const auto& stats = view.LastPaintStats();
        painted += static_cast<double>(stats.PixelsPainted) / static_cast<double>(stats.TargetPixels);
    }
    state.counters["painted"] = benchmark::Counter(painted, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TypingFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The same typing painted in place into a window-sized surface, as the window paints its own surface:
// no kept texture copied over the window; the rectangles it returns are what the window pushes.
void BM_TypingFrameInPlace(benchmark::State& state) {
    auto doc = MakeScreen();
    float scale = static_cast<float>(state.range(0));
    Size window = doc->ViewportSize();
    int w = static_cast<int>(window.Width * scale), h = static_cast<int>(window.Height * scale);
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface(
        SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888), &SDL_FreeSurface);
    Engine::DocumentView view(*doc, window);
    view.Resize(window, {static_cast<float>(w), static_cast<float>(h)});
    view.PaintInPlace(surface.get());
    Typist typist(*doc);
    double painted = 0;
    for (auto _ : state) {
        typist.Next();
        view.Frame(1.0f / 60);
        long long pushed = 0;
        for (const auto& r : view.PaintInPlace(surface.get()))
            pushed += r.Area();
        painted += static_cast<double>(pushed) / (static_cast<double>(w) * h);
    }
    state.counters["painted"] = benchmark::Counter(painted, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TypingFrameInPlace)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The floor for a frame's paint: an SDL window's whole repaint with nothing in it but one line of
// DejaVu text (the text's texture kept), in the same software renderer. Arg: pixel scale.
void BM_FloorFullRepaint(benchmark::State& state) {
    FontLibrary fonts;
    float scale = static_cast<float>(state.range(0));
    OffscreenCanvas target({390, 844}, scale, fonts);
    Painter& painter = target.GetPainter();
    for (auto _ : state) {
        painter.Clear(Color::White());
        painter.DrawText("Tessary", {28, true}, {20, 40}, Color::Black());
    }
}
BENCHMARK(BM_FloorFullRepaint)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
