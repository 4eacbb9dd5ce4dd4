// tessary: the game.
#include "App/CommandLine.h"
#include "App/GameScene.h"
#include "Code/Game/GameManager.h"
#include "Engine/Core/Application.h"
#include "Engine/Core/Configuration.h"
#include "Engine/Core/Debug.h"
#include "Engine/Core/Error.h"
#include "Engine/Runtime/HeadlessRuntime.h"
#include "Plugins/Desktop/DesktopPlugins.h"

#include <cstdio>
#include <iostream>
#include <memory>

namespace {

int RunHeadless(const App::CommandLine& cl) {
    Engine::HeadlessRuntime::Options options;
    options.DataPath = cl.DataDir;
    options.RealTime = true;
    Engine::HeadlessRuntime runtime(options);

    bool booted = false;
    auto onCompleted = Code::Game::GameManager::InitCompleted.Add([&] { booted = true; });
    App::BuildGameScene(runtime.GetScene());

    int exitCode = 0;
    if (cl.ExitAfterBoot) {
        while (!booted && !Engine::Application::IsQuitRequested())
            runtime.RunUntil([&] { return booted; }, 1.0);
        exitCode = Engine::Application::ExitCode().value_or(0);
    } else {
        exitCode = runtime.Run();
    }
    Code::Game::GameManager::InitCompleted.Remove(onCompleted);
    return exitCode;
}

} // namespace

int main(int argc, char** argv) {
    App::CommandLine cl;
    try {
        cl = App::CommandLine::Parse(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tessary: %s\n%s", e.what(), App::CommandLine::Usage());
        return 2;
    }
    if (cl.Help) {
        std::fputs(App::CommandLine::Usage(), stdout);
        return 0;
    }
    try {
        Engine::Configuration::Load(cl.Profile.empty() ? Engine::Configuration::DefaultProfile : cl.Profile);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tessary: %s\n", Engine::DescribeError(e).c_str());
        return 2;
    }
    Engine::Debug::AddSink(std::make_shared<Engine::ConsoleLogSink>());
    Plugins::Desktop::DesktopPlugins::Register();
    // Until the game has a window, every run is headless.
    return RunHeadless(cl);
}
