#pragma once
// Builds the game's scene from its wiring file (Assets/Scenes/Game.scene.json): one object per screen
// with its templates, the UI object with the UI host and the UI manager (its registry of modals and
// popups by name), and the entry component. Errors name the wiring file.
#include "Engine/Core/Scene.h"
#include "Engine/UI/Templates/VisualTreeAsset.h"
#include "Engine/UI/UIDocument.h"

#include <filesystem>
#include <optional>
#include <string>

namespace App {

struct GameUI {
    Engine::UI::UIDocument& Document;
    Engine::UI::UIAssets& Assets;
};

// Why the game cannot boot at all, in words for the player (for the error screen); none when it can.
using StartProblem = std::optional<std::string>;

// With a problem the scene boots nothing: its error screen shows the problem's text.
void BuildGameScene(Engine::Scene& scene, GameUI ui,
                    const std::filesystem::path& wiring = "Scenes/Game.scene.json",
                    const StartProblem& problem = std::nullopt);

} // namespace App
