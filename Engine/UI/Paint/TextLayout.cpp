/*
 * Breaks text into measured lines and sums up the size of the block. BreakText cuts the text at
 * newlines and hands each paragraph to BreakParagraph, which appends at least one line to the
 * shared block; the block's width and height are worked out from those lines at the end.
 */
#include "Engine/UI/Paint/TextLayout.h"

#include <algorithm>

namespace Engine::UI {

namespace {

// Layout hands text back the width it measured, give or take float rounding.
constexpr float WidthTolerance = 0.5f;

void BreakParagraph(FontLibrary& fonts, const FontSpec& font, std::string_view paragraph, bool wrap,
                    float maxWidth, TextBlock& out) {
    float whole = fonts.MeasureWidth(font, paragraph);
    // Text that fits is kept as written, including runs of spaces; the wrapping path below joins
    // words with single spaces.
    if (!wrap || whole <= maxWidth + WidthTolerance) {
        out.Lines.push_back({std::string(paragraph), whole});
        return;
    }
    std::string line;
    float lineWidth = 0;
    std::size_t i = 0;
    while (i < paragraph.size()) {
        std::size_t space = paragraph.find(' ', i);
        std::size_t end = space == std::string_view::npos ? paragraph.size() : space;
        std::string_view word = paragraph.substr(i, end - i);
        i = end == paragraph.size() ? end : end + 1;
        if (word.empty())
            continue;
        std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
        float width = fonts.MeasureWidth(font, candidate);
        // A first word is taken whatever its width, so a too wide word cannot stall the loop. With
        // maxWidth 100, a candidate of 100.4 stays and one of 100.6 starts a new line.
        if (line.empty() || width <= maxWidth + WidthTolerance) {
            line = std::move(candidate);
            lineWidth = width;
        } else {
            out.Lines.push_back({std::move(line), lineWidth});
            line.assign(word);
            lineWidth = fonts.MeasureWidth(font, line);
        }
    }
    // A too wide paragraph of nothing but spaces ends here as one empty line.
    out.Lines.push_back({std::move(line), lineWidth});
}

} // namespace

TextBlock BreakText(FontLibrary& fonts, const FontSpec& font, std::string_view text, bool wrap,
                    float maxWidth) {
    TextBlock block;
    block.LineHeight = fonts.LineHeight(font);
    std::size_t start = 0;
    for (;;) {
        std::size_t newline = text.find('\n', start);
        std::string_view paragraph =
            text.substr(start, newline == std::string_view::npos ? std::string_view::npos : newline - start);
        BreakParagraph(fonts, font, paragraph, wrap, maxWidth, block);
        if (newline == std::string_view::npos)
            break;
        // A trailing newline leaves an empty last paragraph, so "a\n" makes two lines.
        start = newline + 1;
    }
    for (const TextBlock::Line& line : block.Lines)
        block.Width = std::max(block.Width, line.Width);
    block.Height = block.LineHeight * static_cast<float>(block.Lines.size());
    return block;
}

} // namespace Engine::UI
