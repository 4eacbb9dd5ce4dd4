#pragma once

#include "Engine/UI/Paint/ClipStack.h"
#include "Engine/UI/Paint/Painter.h"
#include "Engine/UI/Paint/TextTextures.h"
#include "Engine/UI/Paint/TextureCache.h"
#include "Engine/UI/Paint/TransformStack.h"

#include <cstdint>
#include <string>
#include <string_view>

struct SDL_Renderer;

namespace Engine::UI {

// Painter on an SDL2 renderer: a window's renderer or a software renderer on a surface (see
// OffscreenCanvas). Logical coordinates are multiplied by the pixel scale (2 draws a 390 x 844 layout
// into 780 x 1688 pixels); text is rendered at the scaled size, so it stays crisp. Straight axis-aligned
// edges snap to whole pixels and are filled as rectangles; rounded corners, hexagons and rotated shapes
// are anti-aliased coverage masks (CoverageMask) computed once per shape and size and kept as alpha
// textures, drawn tinted (rotated ones as a textured quad). A failing SDL call is logged the first time
// it fails in a painter, and the shape or text is left out. Its parts: the transform and clip stacks
// (TransformStack, ClipStack), the kept textures (TextureCache), the masks' shapes (StrokeGeometry) and
// the rendered text (TextTextures).
class SdlPainter final : public Painter {
public:
    // The renderer must outlive the painter; so must fonts.
    SdlPainter(SDL_Renderer* renderer, FontLibrary& fonts, float pixelScale = 1.0f);
    ~SdlPainter() override;
    SdlPainter(const SdlPainter&) = delete;
    SdlPainter& operator=(const SdlPainter&) = delete;

    // Device pixels per logical pixel.
    void SetPixelScale(float scale) { _transforms.SetPixelScale(scale); }
    float PixelScale() const { return _transforms.PixelScale(); }

    void Clear(Color color) override;
    void SetDamageClip(std::optional<PixelRect> region) override;
    void PushTransform(const Transform2D& transform) override;
    void PopTransform() override;
    void PushClip(const Rect& rect) override;
    void PopClip() override;
    bool IsClippedOut(const Rect& rect) const override;
    void FillRoundedRect(const Rect& rect, const CornerRadii& radii, Color color) override;
    void StrokeRoundedRect(const Rect& rect, const CornerRadii& radii, const BorderSides& border) override;
    void FillPolygon(std::span<const Point> points, Color color) override;
    void StrokePolygon(std::span<const Point> points, float width, Color color) override;
    void DrawText(std::string_view text, const FontSpec& font, Point topLeft, Color color) override;

    // Rendered text lines and shape masks kept as textures, reused while they are drawn again.
    std::size_t CachedTextCount() const { return _texts.Size(); }
    std::size_t CachedMaskCount() const { return _masks.Size(); }
    // Textures made by every painter of the process so far: what the caches did not save.
    static std::uint64_t TexturesCreated() { return TextureCache::Made(); }

private:
    using CachedTexture = TextureCache::Entry;
    enum Failure : std::uint8_t { NoMaskSurface = 1, NoMaskTexture = 2 };

    Transform2D Device() const { return _transforms.Device(); }
    void ApplyClip();
    void FillDeviceRect(int x0, int y0, int x1, int y1, Color color);
    // The mask texture for the shape named by key, built by build(CoverageMask&) on first use; flips
    // mirror it (1 x, 2 y). key is the scratch _key: the flips are appended to it, and it is copied into
    // the cache only when the mask is new.
    template <class Build>
    CachedTexture* Mask(std::string& key, int width, int height, int flips, Build&& build);
    void Blit(CachedTexture* texture, int x, int y, Color color);
    // Draws a texture over a logical rectangle through the current transform.
    void DrawQuad(CachedTexture* texture, const Rect& rect, const Transform2D& transform, Color color);
    void FillBoxAxisAligned(int x0, int y0, int x1, int y1, const CornerRadii& radii, Color color);
    void StrokeBoxAxisAligned(int x0, int y0, int x1, int y1, const CornerRadii& radii, const int widths[4],
                              const Color colors[4]);
    // Logs an SDL failure the first time it happens in this painter (each kind once).
    void ReportFailure(Failure failure, std::string_view what);

    SDL_Renderer* _renderer;
    TransformStack _transforms;
    ClipStack _clips;
    TextTextures _texts;
    TextureCache _masks;
    std::string _key; // the cache key being built (Key), reused from lookup to lookup
    std::uint8_t _reportedFailures = 0;
};

} // namespace Engine::UI
