#pragma once

#include "Engine/UI/Paint/Painter.h"
#include "Engine/UI/Paint/TransformStack.h"

#include <vector>

namespace Engine::UI {

// A painter that draws nothing and records which device pixels the drawing would touch: the rectangle
// holding every shape and text line since Begin, within the clip. It rounds outwards and adds a pixel of
// margin for anti-aliased edges, so it may name a few pixels more than a real painter touches, never
// fewer. Its clips round outwards too, so it never calls a rectangle clipped out that a real painter
// would draw into.
class BoundsPainter final : public Painter {
public:
    // target: the device pixels of the whole target (0, 0, width, height).
    BoundsPainter(FontLibrary& fonts, float pixelScale, PixelRect target);

    // Starts a new recording.
    void Begin() { _recorded = {}; }
    PixelRect Recorded() const { return _recorded; }
    // The transform in logical pixels (without the pixel scale) and the clip in device pixels.
    const Transform2D& CurrentTransform() const { return _transforms.Current(); }
    PixelRect CurrentClip() const { return _clips.back(); }

    void Clear(Color) override {}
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

private:
    Transform2D Device() const { return _transforms.Device(); }
    void AddLogical(const Rect& rect, int margin);
    void AddDevice(const PixelRect& rect);

    FontLibrary& _fonts;
    TransformStack _transforms;
    std::vector<PixelRect> _clips;
    PixelRect _recorded;
};

} // namespace Engine::UI
