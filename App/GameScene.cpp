#include "App/GameScene.h"

#include "Code/Game/GameManager.h"

namespace App {

void BuildGameScene(Engine::Scene& scene) {
    scene.CreateGameObject("GameManager").AddComponent<Code::Game::GameManager>();
}

} // namespace App
