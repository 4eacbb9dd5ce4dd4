#pragma once
// A screenshot of a document for looking at: painted offscreen at twice its logical size, saved as PNG in
// the build's screenshot folder (build/screenshots/<name>-light.png or -dark.png), and kept so that a test
// can read what a player would see at any point of it.
#include "Engine/UI/Paint/OffscreenCanvas.h"
#include "Engine/UI/UIDocument.h"

#include <string>

namespace Tests {

class Screenshot {
public:
    // Lays the document out (a step of no time), paints it and saves it; throws when it cannot be saved.
    Screenshot(Engine::UI::UIDocument& document, const std::string& name, bool dark);

    // The colour at (x, y) in logical pixels.
    Engine::UI::Color At(float x, float y) const;
    static int Brightness(Engine::UI::Color c) { return (c.R + c.G + c.B) / 3; }

private:
    static constexpr float Scale = 2.0f;
    Engine::UI::OffscreenCanvas _canvas;
};

} // namespace Tests
