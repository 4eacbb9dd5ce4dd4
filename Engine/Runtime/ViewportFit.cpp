/*
 * Computes a centred, aspect-keeping fit and maps window positions back through it.
 */
#include "Engine/Runtime/ViewportFit.h"

#include <algorithm>
#include <cmath>

namespace Engine {

UI::Point ViewportFit::ToLogical(UI::Point window) const {
    return {(window.X * DeviceX - static_cast<float>(X)) / Scale,
            (window.Y * DeviceY - static_cast<float>(Y)) / Scale};
}

// Example: logical 1000x500, window 800x600, drawable 1600x1200. Scale is min(1.6, 2.4) = 1.6, the
// rectangle is 1600x800 at X 0, Y 200, and DeviceX and DeviceY are 2. ToLogical then turns the
// window's centre (400, 300) into (800 / 1.6, 400 / 1.6) = (500, 250), the game's centre.
ViewportFit FitViewport(UI::Size logical, UI::Size window, UI::Size drawable) {
    auto atLeastOne = [](float v) { return std::max(1.0f, v); };
    float logicalW = atLeastOne(logical.Width), logicalH = atLeastOne(logical.Height);
    float drawW = atLeastOne(drawable.Width), drawH = atLeastOne(drawable.Height);
    ViewportFit fit;
    fit.Scale = std::min(drawW / logicalW, drawH / logicalH);
    fit.Width = std::max(1, static_cast<int>(std::lround(logicalW * fit.Scale)));
    fit.Height = std::max(1, static_cast<int>(std::lround(logicalH * fit.Scale)));
    fit.X = std::max(0, (static_cast<int>(drawW) - fit.Width) / 2);
    fit.Y = std::max(0, (static_cast<int>(drawH) - fit.Height) / 2);
    fit.DeviceX = drawW / atLeastOne(window.Width);
    fit.DeviceY = drawH / atLeastOne(window.Height);
    return fit;
}

} // namespace Engine
