#pragma once
// ViewportFit: where a game of fixed logical size sits in a window of any size. The game keeps its
// aspect: it is scaled to the largest size that fits, centred, and the rest of the window is left to
// the clear colour. The scale is taken from the drawable (device pixels), so a high-DPI display draws
// at its full density.
#include "Engine/UI/Base/Geometry.h"

namespace Engine {

struct ViewportFit {
    float Scale = 1; // device pixels per logical pixel
    // The game's rectangle in the drawable, in whole device pixels.
    int X = 0, Y = 0, Width = 0, Height = 0;
    // Device pixels per window unit, across and down (2 on a high-DPI display, where window
    // coordinates count points).
    float DeviceX = 1, DeviceY = 1;

    // A position in window coordinates (where mouse and touch arrive) in the game's logical pixels;
    // outside the game's rectangle it lies outside 0..logical size.
    UI::Point ToLogical(UI::Point window) const;
};

// logical: the game's size; window: the window's size in window units; drawable: its size in device
// pixels. Sizes of zero (a minimised window) give a fit of at least one pixel, never a division by zero.
ViewportFit FitViewport(UI::Size logical, UI::Size window, UI::Size drawable);

} // namespace Engine
