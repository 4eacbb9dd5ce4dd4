/*
 * Does all its work at construction: sizes an offscreen canvas to the document's viewport, updates
 * and paints the document, and writes the PNG. Colours are later read from that canvas, not from
 * the file.
 */
#include "tests/support/Screenshot.h"

#include <filesystem>

namespace Tests {

Screenshot::Screenshot(Engine::UI::UIDocument& document, const std::string& name, bool dark)
    : _canvas(document.ViewportSize(), Scale, document.Fonts()) {
    document.Update(0);
    document.Paint(_canvas.GetPainter());
    std::filesystem::create_directories(TESSARY_SCREENSHOT_DIR);
    _canvas.SavePng(std::filesystem::path(TESSARY_SCREENSHOT_DIR) /
                    (name + (dark ? "-dark" : "-light") + ".png"));
}

Engine::UI::Color Screenshot::At(float x, float y) const {
    // The cast cuts off fractions: x = 10.6 reads pixel column 21.
    return _canvas.PixelAt(static_cast<int>(x * Scale), static_cast<int>(y * Scale));
}

} // namespace Tests
