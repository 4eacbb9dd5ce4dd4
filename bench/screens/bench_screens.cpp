// Frame costs of the real game's main screen: an idle frame, and frames while the rank bar glides after
// each find (a word found every half second, as a quick player does). A frame is what the runtime
// does: clock, scheduler, scene update, UI update, and a software paint when something changed.
#include "App/GameScene.h"
#include "Code/Game/GameManager.h"
#include "Code/Services/Boot.h"
#include "Code/Services/Puzzle/PuzzleService.h"
#include "Code/Services/PuzzleSelection/PuzzleSelectionService.h"
#include "Code/Services/PuzzleStorage/Library/Puzzle.h"
#include "Engine/Core/Configuration.h"
#include "Engine/Runtime/HeadlessRuntime.h"
#include "Engine/UI/Paint/OffscreenCanvas.h"
#include "Engine/UI/Templates/VisualTreeAsset.h"
#include "Engine/UI/UIDocument.h"
#include "Plugins/Desktop/DesktopPlugins.h"
#include "tests/support/SeedData.h"
#include "tests/support/TestRuntime.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>

namespace {

using Code::Services::Puzzle::PuzzleService;

// Every word of four to six letters over a, b, c, d, e, f, g that holds the centre a: far more finds
// than a benchmark run needs.
std::vector<std::string> ManyWords() {
    std::vector<std::string> words;
    const std::string letters = "abcdefg";
    for (char x : letters)
        for (char y : letters)
            for (char z : letters)
                words.push_back(std::string("a") + x + y + z);
    return words;
}

class Game {
public:
    explicit Game(bool paint)
        : _paint(paint),
          _rt(std::make_unique<Tests::TestRuntime>(
              R"({"environment":"bench","backend":{"domain":"tessary.invalid"},)"
              R"("userPool":{"clientId":"abcdefghijklmnopqrstuvwxyz","region":"eu-west-1"},)"
              R"("platform":{"identityEndpoint":"https://identity.tessary.invalid","consentTemplateId":"hK3mP9-xA"}})")) {
        _dir = _rt->DataPath();
        Seed();
        Tests::SeedPrivacyAnswers(_dir); // a returning player: no terms, no consent banner
        _document = std::make_unique<Engine::UI::UIDocument>();
        _assets = std::make_unique<Engine::UI::UIAssets>(
            std::filesystem::path(Engine::Configuration::AssetsDirectory()) / "UI");
        _canvas = std::make_unique<Engine::UI::OffscreenCanvas>(_document->ViewportSize(), 2.0f,
                                                                _document->Fonts());
        _rt->Runtime().AddFrameHook([this](float dt) {
            _document->Update(dt);
            if (_paint && _document->NeedsRepaint())
                _document->Paint(_canvas->GetPainter());
        });
        bool booted = false;
        auto token = Code::Game::GameManager::InitCompleted.Add([&] { booted = true; });
        App::BuildGameScene(_rt->Scene(), {*_document, *_assets});
        _rt->Runtime().RunUntil([&] { return booted; }, 60);
        Code::Game::GameManager::InitCompleted.Remove(token);
        _booted = booted;
        _rt->Runtime().Advance(1); // the fade-in is over
    }
    ~Game() {
        _canvas.reset();
        _rt.reset(); // the scene (and the UI host) before the document it holds
        _document.reset();
    }

    bool Booted() const { return _booted; }
    void Frame() { _rt->Runtime().Step(); }
    void FindNextWord() { PuzzleService::Instance()->SubmitWord(_words.at(_next++ % _words.size())); }

private:
    void Seed() {
        _words = ManyWords();
        Tests::SeedDay(
            _dir, Code::Services::PuzzleSelection::PuzzleSelectionService::GameDay(Engine::Time::UtcNow()),
            Code::Services::PuzzleStorage::Library::Puzzle{
                "bench", "a", std::vector<std::string>{"b", "c", "d", "e", "f", "g"}, _words});
    }

    bool _paint;
    std::unique_ptr<Tests::TestRuntime> _rt;
    std::string _dir;
    std::unique_ptr<Engine::UI::UIDocument> _document;
    std::unique_ptr<Engine::UI::UIAssets> _assets;
    std::unique_ptr<Engine::UI::OffscreenCanvas> _canvas;
    std::vector<std::string> _words;
    size_t _next = 0;
    bool _booted = false;
};

// Arg 1: with the software paint of what changed; arg 0: the frame's logic and UI update alone.
void BM_MainScreenIdleFrame(benchmark::State& state) {
    Game game(state.range(0) != 0);
    if (!game.Booted())
        state.SkipWithError("boot did not complete");
    for (auto _ : state)
        game.Frame();
}
BENCHMARK(BM_MainScreenIdleFrame)->ArgName("paint")->Arg(0)->Arg(1);

// 30 frames per find: the message, the new chip, the scroll and the bar's glide all land in them.
void BM_MainScreenFrameWhileTheBarGlides(benchmark::State& state) {
    Game game(state.range(0) != 0);
    if (!game.Booted())
        state.SkipWithError("boot did not complete");
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % 30 == 0)
            game.FindNextWord();
        game.Frame();
    }
}
// 200 finds: fewer than the puzzle's words, so every find is a new one.
BENCHMARK(BM_MainScreenFrameWhileTheBarGlides)->ArgName("paint")->Arg(0)->Arg(1)->Iterations(6000);

} // namespace

BENCHMARK_MAIN();
