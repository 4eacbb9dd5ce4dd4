#pragma once
// What the desktop window and the page's canvas do alike with their SDL window: make its renderer,
// fit the document's view to it, and close it.
#include "Engine/UI/Base/Geometry.h"

struct SDL_Window;
struct SDL_Renderer;

namespace Engine {

class DocumentView;

// An accelerated renderer where there is one, else SDL's software renderer, blending on; null when
// neither can be made (SDL_GetError says why).
SDL_Renderer* CreateWindowRenderer(SDL_Window* window);

struct WindowSizes {
    UI::Size Window;   // in window units (where pointer input arrives)
    UI::Size Drawable; // the renderer's output, in device pixels
};
// The window's sizes now, with view (if there is one) fitted to them.
WindowSizes FitViewToWindow(SDL_Window* window, SDL_Renderer* renderer, DocumentView* view);

// Destroys the renderer and the window (either may be null) and quits SDL's video and events.
void CloseWindow(SDL_Window* window, SDL_Renderer* renderer);

} // namespace Engine
