// tessary: the game. With no flags it opens its window; --headless runs it without one, for tests and
// automation. Built with TESSARY_SHIPPING it is the game a player gets: no automation driver and no
// embedded local backend, which only development and tests use.
#ifndef TESSARY_SHIPPING
#define TESSARY_SHIPPING 0
#endif
#if !TESSARY_SHIPPING
#include "App/AutomationDriver.h"
#include "App/EmbeddedBackend.h"
#endif
#include "App/CommandLine.h"
#include "App/GameScene.h"
#include "App/PlayerWait.h"
#include "Code/Game/GameManager.h"
#include "Code/UI/UIManager.h"
#include "Engine/Core/Application.h"
#include "Engine/Core/Configuration.h"
#include "Engine/Core/Debug.h"
#include "Engine/Core/Error.h"
#include "Engine/Core/Scheduler.h"
#include "Engine/Runtime/DesktopRuntime.h"
#include "Engine/Runtime/HeadlessRuntime.h"
#include "Engine/UI/Templates/VisualTreeAsset.h"
#include "Engine/UI/UIDocument.h"
#include "Plugins/Desktop/DesktopPlugins.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>

namespace {

#if TESSARY_SHIPPING
constexpr App::BuildParts Parts{false, false};
struct NoBackend {}; // what the embedded backend's place holds in a build without it
using Backend = NoBackend;
#else
constexpr App::BuildParts Parts{};
using Backend = App::EmbeddedBackend;
#endif

std::filesystem::path UIAssetsRoot() {
    return std::filesystem::path(Engine::Configuration::AssetsDirectory()) / "UI";
}

// Before anything else runs, so the backend's start is in the log too. Returns the driver's capture.
std::shared_ptr<Engine::CaptureLogSink> AddLogSinks(const App::CommandLine& cl) {
    if (cl.Headless && cl.Script) {
        // Standard output carries the driver's answers; the log goes to standard error and to "log".
        auto capture = std::make_shared<Engine::CaptureLogSink>();
        Engine::Debug::AddSink(capture);
        Engine::Debug::AddSink(std::make_shared<Engine::ConsoleLogSink>(stderr));
        return capture;
    }
    Engine::Debug::AddSink(std::make_shared<Engine::ConsoleLogSink>());
    return nullptr;
}

// A backend that fails to start for good, seen once the game runs (it starts on its own thread): the
// error screen names its folder, as a start problem found before the scene does.
void ShowWhenUnavailable([[maybe_unused]] Backend* backend, [[maybe_unused]] Engine::Scene& scene,
                         [[maybe_unused]] const App::CommandLine& cl) {
#if !TESSARY_SHIPPING
    if (!backend)
        return;
    backend->SetUnavailableHandler([&scene, &cl](const App::BackendUnavailable& e) {
        if (auto* ui = scene.Find("UI"))
            if (auto* manager = ui->GetComponent<Code::UI::UIManager>())
                manager->ShowCriticalError(e.Text());
        if (cl.ExitAfterBoot && !cl.Script) {
            std::fprintf(stderr, "tessary: %s\n", e.Text().c_str());
            auto settle = Engine::Delay(500);
            settle.OnCompleted([] { Engine::Application::Quit(1); });
        }
    });
#endif
}

#if !TESSARY_SHIPPING
int RunScript(Engine::HeadlessRuntime& runtime, Engine::UI::UIDocument& document,
              std::shared_ptr<Engine::CaptureLogSink> capture, const std::string& path) {
    App::AutomationDriver driver(runtime, document, std::move(capture));
    if (path == "-")
        return driver.Run(std::cin, std::cout);
    std::ifstream script(path);
    if (!script)
        throw Engine::Error("can't read script: " + path);
    return driver.Run(script, std::cout);
}
#endif

int RunHeadless(const App::CommandLine& cl, [[maybe_unused]] std::shared_ptr<Engine::CaptureLogSink> capture,
                const App::StartProblem& problem, Backend* backend) {
    if (problem && cl.ExitAfterBoot && !cl.Script) {
        std::fprintf(stderr, "tessary: %s\n", problem->c_str());
        return 1;
    }

    // The document outlives the runtime, whose scene's screens hold its elements until they are destroyed.
    Engine::UI::UIDocument document;
    Engine::UI::UIAssets assets(UIAssetsRoot());
    Engine::HeadlessRuntime::Options options;
    options.DataPath = cl.DataDir;
    options.RealTime = !cl.Script; // the driver moves time itself
    Engine::HeadlessRuntime runtime(options);
    runtime.Show(document);

    bool booted = false;
    auto onCompleted = Code::Game::GameManager::InitCompleted.Add([&] { booted = true; });
    App::BuildGameScene(runtime.GetScene(), {document, assets}, cl.Scene, problem);
    ShowWhenUnavailable(backend, runtime.GetScene(), cl);

    int exitCode = 0;
    if (cl.Script) {
#if !TESSARY_SHIPPING // refused by the command line there
        exitCode = RunScript(runtime, document, std::move(capture), *cl.Script);
#endif
    } else if (cl.ExitAfterBoot) {
        // Nobody can answer a popup here: a boot that waits for the player would wait forever.
        std::optional<std::string> waitingFor;
        while (!booted && !waitingFor && !Engine::Application::IsQuitRequested())
            runtime.RunUntil(
                [&] {
                    waitingFor = App::WhatTheBootWaitsFor();
                    return booted || waitingFor;
                },
                1.0);
        if (waitingFor && !booted) {
            std::fprintf(stderr, "%s", App::WaitingForThePlayerNote(*waitingFor, cl.DataDir, Parts).c_str());
            exitCode = App::WaitsForThePlayerExitCode;
        } else {
            exitCode = Engine::Application::ExitCode().value_or(0);
        }
    } else {
        exitCode = runtime.Run();
    }
    Code::Game::GameManager::InitCompleted.Remove(onCompleted);
    return exitCode;
}

// The element is on screen as the player sees it settled: displayed, and no fade left on it or above it.
bool FullyDrawn(Engine::UI::UIDocument& document, const std::string& name) {
    document.ResolvePending();
    const Engine::UI::VisualElement* element = document.Root().Q(name);
    if (!element || !element->IsDisplayed())
        return false;
    float opacity = 1;
    for (const Engine::UI::VisualElement* e = element; e; e = e->Parent())
        opacity *= e->ResolvedStyle().Opacity;
    return opacity >= 0.999f;
}

bool WriteFrameStats(const std::string& path,
                     const std::vector<Engine::DesktopRuntime::FrameRecord>& frames) {
    std::ofstream out(path);
    for (const auto& f : frames)
        out << f.EndEpochMs << ' ' << f.WorkMs << ' ' << f.PaintedShare << '\n';
    out.close();
    if (!out) {
        std::fprintf(stderr, "tessary: can't write the frame statistics to %s\n", path.c_str());
        return false;
    }
    return true;
}

int RunWindow(const App::CommandLine& cl, const App::StartProblem& problem, Backend* backend) {
    if (auto why = Engine::DesktopRuntime::WhyNoDisplay()) {
        std::fprintf(stderr, "tessary: %s\n", why->c_str());
        return 1;
    }
    Engine::UI::UIDocument document; // outlives the runtime, as above
    Engine::UI::UIAssets assets(UIAssetsRoot());
    Engine::DesktopRuntime::Options options;
    options.DataPath = cl.DataDir;
    Engine::DesktopRuntime runtime(options);
    runtime.Show(document);
    // With --exit-after-boot the window closes once the boot has completed and the screen settled.
    auto onCompleted = Code::Game::GameManager::InitCompleted.Add([&] {
        if (!cl.ExitAfterBoot)
            return;
        auto settle = Engine::Delay(500);
        settle.OnCompleted([] { Engine::Application::Quit(0); });
    });
    if (cl.ExitWhenDrawn)
        runtime.SetPresentedHook([&] {
            if (Engine::Application::IsQuitRequested() || !FullyDrawn(document, *cl.ExitWhenDrawn))
                return;
            auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::system_clock::now().time_since_epoch());
            std::printf("drawn %s at %lld\n", cl.ExitWhenDrawn->c_str(), static_cast<long long>(now.count()));
            std::fflush(stdout);
            Engine::Application::Quit(0);
        });
    App::BuildGameScene(runtime.GetScene(), {document, assets}, cl.Scene, problem);
    ShowWhenUnavailable(backend, runtime.GetScene(), cl);
    if (problem && cl.ExitAfterBoot) {
        // No boot will complete: the screen is shown a moment, and the run ends as failed.
        std::fprintf(stderr, "tessary: %s\n", problem->c_str());
        auto settle = Engine::Delay(500);
        settle.OnCompleted([] { Engine::Application::Quit(1); });
    }
    if (cl.FrameStats)
        runtime.RecordFrames();
    int exitCode = runtime.Run();
    Code::Game::GameManager::InitCompleted.Remove(onCompleted);
    if (cl.FrameStats && !WriteFrameStats(*cl.FrameStats, runtime.FrameRecords()))
        exitCode = exitCode ? exitCode : 1;
    return exitCode;
}

} // namespace

int main(int argc, char** argv) {
    App::CommandLine cl;
    try {
        cl = App::CommandLine::Parse(argc, argv, Parts);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tessary: %s\n%s", e.what(), App::CommandLine::Usage(Parts).c_str());
        return 2;
    }
    if (cl.Help) {
        std::fputs(App::CommandLine::Usage(Parts).c_str(), stdout);
        return 0;
    }
    try {
        const std::string profile = cl.Profile.empty() ? Engine::Configuration::DefaultProfile : cl.Profile;
        Engine::Configuration::Load(profile);
        if (auto why = App::CommandLine::WhyProfileUnplayable(profile, Parts)) {
            std::fprintf(stderr, "tessary: %s\n", why->c_str());
            return 2;
        }
        Plugins::Desktop::DesktopPlugins::Register();
        auto capture = AddLogSinks(cl);
        std::unique_ptr<Backend> backend; // the local profile plays on it
        App::StartProblem problem;
#if !TESSARY_SHIPPING
        try {
            backend = App::EmbeddedBackend::StartForProfile(cl);
        } catch (const App::BackendUnavailable& e) {
            problem = e.Text(); // a screen says so, not a silent exit
        }
#endif
        return cl.Headless ? RunHeadless(cl, std::move(capture), problem, backend.get())
                           : RunWindow(cl, problem, backend.get());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tessary: %s\n", Engine::DescribeError(e).c_str());
        return 2;
    }
}
