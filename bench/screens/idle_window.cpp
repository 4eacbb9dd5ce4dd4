// The reference for the game's idle CPU: an SDL window of the game's size that does nothing but poll
// its events at the game's frame rate, until it is told to stop (SIGTERM) or its seconds are up.
#include <SDL.h>
#include <csignal>
#include <cstdlib>

namespace {
volatile std::sig_atomic_t g_stop = 0;
}

int main(int argc, char** argv) {
    std::signal(SIGTERM, [](int) { g_stop = 1; });
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_Window* window =
        SDL_CreateWindow("idle reference", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 390, 844, 0);
    if (!window)
        return 1;
    const Uint32 end = SDL_GetTicks() + static_cast<Uint32>(seconds) * 1000;
    while (!g_stop && SDL_GetTicks() < end) {
        for (SDL_Event e; SDL_PollEvent(&e);)
            if (e.type == SDL_QUIT)
                g_stop = 1;
        SDL_Delay(1000 / 60);
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
