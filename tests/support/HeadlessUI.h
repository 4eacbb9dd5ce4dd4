#pragma once
// A test's game UI, headless on a virtual clock: a TestRuntime that steps one document, and the game's
// UI templates (Assets/UI). The test adds its screens one by one, each on a game object of its own.
#include "Engine/UI/Templates/VisualTreeAsset.h"
#include "Engine/UI/UIDocument.h"
#include "tests/support/TestRuntime.h"

#include <memory>
#include <string>
#include <utility>

namespace Tests {

class HeadlessUI {
public:
    explicit HeadlessUI(const std::string& profileJson = TestRuntime::DefaultProfileJson);

    // One frame of 1/60 s, or frames for seconds.
    void Frame() { rt.Runtime().Step(); }
    void Advance(double seconds) { rt.Runtime().Advance(seconds); }
    // The first displayed element of that name in tree order, or null.
    Engine::UI::VisualElement* Find(const std::string& name);

    // A game object named name with a screen T, made of args, whose tree comes from asset.
    template <typename T, typename... A>
    T& AddScreen(const std::string& name, std::shared_ptr<const Engine::UI::VisualTreeAsset> asset,
                 A&&... args) {
        auto& screen = rt.Scene().CreateGameObject(name).AddComponent<T>(std::forward<A>(args)...);
        screen.SetSourceTreeAsset(std::move(asset));
        return screen;
    }

    TestRuntime rt;
    Engine::UI::UIDocument Document;
    Engine::UI::UIAssets Assets;
};

} // namespace Tests
