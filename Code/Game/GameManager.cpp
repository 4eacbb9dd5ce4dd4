#include "Code/Game/GameManager.h"

#include "Code/Services/Boot.h"
#include "Engine/Core/Application.h"
#include "Engine/Core/Detached.h"
#include "Engine/Core/GameObject.h"

namespace Code::Game {

void GameManager::Awake() {
    Engine::Application::SetTargetFrameRate(TargetFrameRate);
    Engine::Application::SetSleepTimeout(Engine::Application::NeverSleep);
    GetGameObject().DontDestroyOnLoad();
}

void GameManager::Start() {
    // Not awaited: the boot runs across frames; its errors stay inside its task.
    Engine::RunDetached(*this, Boot());
}

Engine::Task<void> GameManager::Boot() {
    InitStarted.Invoke();
    co_await Services::Boot::Run();
    InitCompleted.Invoke();
}

} // namespace Code::Game
