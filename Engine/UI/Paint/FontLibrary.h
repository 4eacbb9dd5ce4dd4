#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

struct _TTF_Font;

namespace Engine::UI {

// A face (regular or bold) at a size in logical pixels.
struct FontSpec {
    float Size = 16;
    bool Bold = false;

    bool operator==(const FontSpec&) const = default;
};

// The UI's fonts through SDL2_ttf: text measurement for layout (in logical pixels, cached) and the
// TTF fonts painters render with (by device pixel size). Layout measures at the logical size whatever
// the painter's pixel scale, so headless and on-screen layouts agree.
class FontLibrary {
public:
    // DejaVu Sans from Debian's fonts-dejavu-core.
    static constexpr const char* DefaultRegularPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* DefaultBoldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

    // Throws std::runtime_error when SDL_ttf cannot start or a font file is missing.
    explicit FontLibrary(std::string regularPath = DefaultRegularPath,
                         std::string boldPath = DefaultBoldPath);
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // Width of a single line of UTF-8 text.
    float MeasureWidth(const FontSpec& font, std::string_view text);
    // Height of one line box.
    float LineHeight(const FontSpec& font);

    // The font at a size in device pixels, opened on first use and kept; never null (throws instead).
    _TTF_Font* Font(int pixelSize, bool bold);

    std::size_t CachedMeasurementCount() const { return _widths.size(); }

private:
    static std::uint32_t Key(int pixelSize, bool bold) {
        return (static_cast<std::uint32_t>(pixelSize) << 1) | (bold ? 1u : 0u);
    }
    static int PixelSize(float size);

    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    std::string _regularPath;
    std::string _boldPath;
    std::unordered_map<std::uint32_t, _TTF_Font*> _fonts;
    // Keyed by the font key (4 bytes) followed by the text.
    std::unordered_map<std::string, float, Hash, std::equal_to<>> _widths;
    std::string _scratchKey;
};

} // namespace Engine::UI
