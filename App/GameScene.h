#pragma once
// Wires the game's scene: the entry component and, once the UI exists, the UI manager and screens.
#include "Engine/Core/Scene.h"

namespace App {

void BuildGameScene(Engine::Scene& scene);

} // namespace App
