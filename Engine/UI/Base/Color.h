/*
 * A plain colour value, opaque black by default, whose opacity helper scales the alpha alone and
 * leaves R, G and B as they are.
 */
#pragma once

#include <cstdint>

namespace Engine::UI {

// Straight (not premultiplied) 8-bit RGBA.
struct Color {
    std::uint8_t R = 0;
    std::uint8_t G = 0;
    std::uint8_t B = 0;
    std::uint8_t A = 255;

    static constexpr Color Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return {r, g, b, 255}; }
    static constexpr Color Rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
        return {r, g, b, a};
    }
    static constexpr Color Transparent() { return {0, 0, 0, 0}; }
    static constexpr Color Black() { return {0, 0, 0, 255}; }
    static constexpr Color White() { return {255, 255, 255, 255}; }

    bool IsTransparent() const { return A == 0; }
    // The colour as painted under a given opacity (0..1).
    Color WithOpacity(float opacity) const {
        float a = static_cast<float>(A) * opacity;
        // Clamped to 0..255 before the cast, and 0.5 is added to round to nearest: alpha 255 at
        // opacity 0.5 is 127.5 and becomes 128.
        return {R, G, B, static_cast<std::uint8_t>(a < 0 ? 0 : a > 255 ? 255 : a + 0.5f)};
    }

    bool operator==(const Color&) const = default;
};

} // namespace Engine::UI
