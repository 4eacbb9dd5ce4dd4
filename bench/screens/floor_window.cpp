// The floor for the time to a drawn screen: what any SDL program pays to put text in a window of the
// game's size — SDL's video start, a 390 x 844 window, a renderer, the DejaVu font, one line of text,
// one present. It prints the wall-clock time of that present in milliseconds, as the game's
// --exit-when-drawn does, and quits. With --repaint N it then repaints its whole window N times, one
// frame every 50 ms (a key at 20 keys/s), and prints each frame's work ("frame MS": clear, the text,
// present), the floor for a frame of the game's window.
#include <SDL.h>
#include <SDL_ttf.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    int repaints = argc == 3 && std::strcmp(argv[1], "--repaint") == 0 ? std::atoi(argv[2]) : 0;
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0)
        return 1;
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 390, 844,
                                          SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    TTF_Font* font = TTF_OpenFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 28);
    if (!renderer || !font)
        return 1;
    for (SDL_Event e; SDL_PollEvent(&e);) {
    }
    SDL_Surface* text = TTF_RenderUTF8_Blended(font, "Tessary", SDL_Color{0x1f, 0x24, 0x30, 255});
    SDL_Texture* texture = text ? SDL_CreateTextureFromSurface(renderer, text) : nullptr;
    if (!texture)
        return 1;
    SDL_SetRenderDrawColor(renderer, 0xfa, 0xfa, 0xf7, 255);
    SDL_RenderClear(renderer);
    SDL_Rect where{20, 40, text->w, text->h};
    SDL_RenderCopy(renderer, texture, nullptr, &where);
    SDL_RenderPresent(renderer);
    auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    std::printf("drawn floor at %lld\n", static_cast<long long>(now.count()));
    std::fflush(stdout);
    Uint64 frequency = SDL_GetPerformanceFrequency();
    for (int i = 0; i < repaints; ++i) {
        SDL_Delay(50);
        for (SDL_Event e; SDL_PollEvent(&e);) {
        }
        Uint64 start = SDL_GetPerformanceCounter();
        SDL_SetRenderDrawColor(renderer, 0xfa, 0xfa, static_cast<Uint8>(0xf7 - (i & 1)), 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, &where);
        SDL_RenderPresent(renderer);
        double ms = 1000.0 * static_cast<double>(SDL_GetPerformanceCounter() - start) /
                    static_cast<double>(frequency);
        std::printf("frame %.3f\n", ms);
    }
    SDL_DestroyTexture(texture);
    SDL_FreeSurface(text);
    TTF_CloseFont(font);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    TTF_Quit();
    SDL_Quit();
    return 0;
}
