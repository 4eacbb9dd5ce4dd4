#pragma once

#include "Engine/UI/Paint/FontLibrary.h"

#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::UI {

// Text broken into lines for a width: explicit newlines always break; with wrapping, lines also break
// between words so that each fits maxWidth (a word wider than that keeps a line of its own).
struct TextBlock {
    struct Line {
        std::string Text;
        float Width = 0;
    };

    std::vector<Line> Lines;
    float Width = 0;  // the widest line
    float Height = 0; // lines times the line height; one line for empty text
    float LineHeight = 0;
};

TextBlock BreakText(FontLibrary& fonts, const FontSpec& font, std::string_view text, bool wrap,
                    float maxWidth = std::numeric_limits<float>::infinity());

} // namespace Engine::UI
