// The frame loop's own cost with every service booted and no UI: clock, scheduler, scene update.
#include "Code/Game/GameManager.h"
#include "Code/Services/Boot.h"
#include "Engine/Core/Configuration.h"
#include "Engine/Core/Files.h"
#include "Engine/Runtime/HeadlessRuntime.h"
#include "Plugins/Desktop/DesktopPlugins.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>

namespace {

void BM_FrameWithServicesBooted(benchmark::State& state) {
    auto dir = (std::filesystem::temp_directory_path() / "tessary-bench-frame").string();
    Engine::Configuration::LoadFromText(
        "bench",
        R"({"environment":"bench","backend":{"domain":"tessary.invalid"},"userPool":{"clientId":"abcdefghijklmnopqrstuvwxyz"}})");
    Plugins::Desktop::DesktopPlugins::Register();
    Code::Services::Boot::Reset();
    {
        Engine::HeadlessRuntime::Options options;
        options.DataPath = dir;
        Engine::HeadlessRuntime runtime(options);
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

} // namespace

BENCHMARK_MAIN();
