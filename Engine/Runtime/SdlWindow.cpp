/*
 * Wraps the SDL calls for making a renderer, fitting a view and tearing down, and keeps no state:
 * the caller holds the window and renderer pointers.
 */
#include "Engine/Runtime/SdlWindow.h"

#include "Engine/Runtime/DocumentView.h"

#include <SDL.h>

namespace Engine {

SDL_Renderer* CreateWindowRenderer(SDL_Window* window) {
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer)
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer)
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    return renderer;
}

WindowSizes FitViewToWindow(SDL_Window* window, SDL_Renderer* renderer, DocumentView* view) {
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window, &w, &h);
    SDL_GetRendererOutputSize(renderer, &pw, &ph);
    const WindowSizes sizes{{static_cast<float>(w), static_cast<float>(h)},
                            {static_cast<float>(pw), static_cast<float>(ph)}};
    if (view)
        view->Resize(sizes.Window, sizes.Drawable);
    return sizes;
}

void CloseWindow(SDL_Window* window, SDL_Renderer* renderer) {
    // The renderer goes first, as it draws into the window.
    if (renderer)
        SDL_DestroyRenderer(renderer);
    if (window)
        SDL_DestroyWindow(window);
    // SDL counts subsystem starts, so this balances one SDL_InitSubSystem call with the same
    // flags.
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

} // namespace Engine
