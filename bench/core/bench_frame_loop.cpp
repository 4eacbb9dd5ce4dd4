// The frame loop's own cost with every service booted and no UI: clock, scheduler, scene update; beside
// it the floor, a frame of an empty scene.
#include "Code/Game/GameManager.h"
#include "Code/Services/Boot.h"
#include "Engine/Core/Configuration.h"
#include "Engine/Core/Files.h"
#include "Engine/Runtime/HeadlessRuntime.h"
#include "Plugins/Desktop/DesktopPlugins.h"
#include "tests/support/SeedData.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>

namespace {

void BM_FrameWithServicesBooted(benchmark::State& state) {
    auto dir = (std::filesystem::temp_directory_path() / "tessary-bench-frame").string();
    // The shipped local profile, with no backend behind it: sign-in fails and the boot goes on.
    Engine::Configuration::Load("local");
    Plugins::Desktop::DesktopPlugins::Register();
    Code::Services::Boot::Reset();
    {
        Engine::HeadlessRuntime::Options options;
        options.DataPath = dir;
        Engine::HeadlessRuntime runtime(options);
        // Today's puzzle in the caches and the first start's questions answered: nothing waits for the
        // network or the player.
        Tests::SeedTodaysPuzzle(dir, Engine::Time::UtcNow());
        bool booted = false;
        Code::Game::GameManager::InitCompleted.Add([&] { booted = true; });
        runtime.GetScene().CreateGameObject("GameManager").AddComponent<Code::Game::GameManager>();
        runtime.RunUntil([&] { return booted; }, 600);
        if (!booted)
            state.SkipWithError("boot did not complete");
        for (auto _ : state)
            runtime.Step();
        Code::Game::GameManager::InitCompleted.Clear();
        Code::Services::Boot::Reset();
    }
    Engine::Files::DeleteDirectory(dir);
}
BENCHMARK(BM_FrameWithServicesBooted);

void BM_EmptyFrame(benchmark::State& state) {
    Engine::HeadlessRuntime runtime(Engine::HeadlessRuntime::Options{});
    for (auto _ : state)
        runtime.Step();
}
BENCHMARK(BM_EmptyFrame);

} // namespace

BENCHMARK_MAIN();
