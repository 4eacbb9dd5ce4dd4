#pragma once

#include "Engine/UI/Base/Color.h"
#include "Engine/UI/Base/Geometry.h"
#include "Engine/UI/Paint/FontLibrary.h"
#include "Engine/UI/Style/ComputedStyle.h"

#include <optional>
#include <span>
#include <string_view>

namespace Engine::UI {

struct CornerRadii {
    float TopLeft = 0, TopRight = 0, BottomRight = 0, BottomLeft = 0;

    bool IsZero() const { return TopLeft <= 0 && TopRight <= 0 && BottomRight <= 0 && BottomLeft <= 0; }
};

struct BorderSides {
    float Left = 0, Top = 0, Right = 0, Bottom = 0;
    Color LeftColor, TopColor, RightColor, BottomColor;

    bool IsEmpty() const {
        return (Left <= 0 || LeftColor.A == 0) && (Top <= 0 || TopColor.A == 0) &&
               (Right <= 0 || RightColor.A == 0) && (Bottom <= 0 || BottomColor.A == 0);
    }
};

// What the UI draws with. Coordinates are logical pixels in the current transform; an implementation
// maps them to its target (and its pixel scale). Colours arrive with opacity already applied.
class Painter {
public:
    virtual ~Painter() = default;

    // Fills the whole target (or the damage clip, when one is set), ignoring transform and clip.
    virtual void Clear(Color color) = 0;
    // Limits everything drawn, and Clear, to these device pixels until it is set again; nothing: the
    // whole target. A partial repaint paints the tree once per damaged rectangle through it.
    virtual void SetDamageClip(std::optional<PixelRect> region) { (void)region; }

    // Transforms compose with the current one; clips intersect with the current clip (the bounds of
    // rect in device space when the transform rotates).
    virtual void PushTransform(const Transform2D& transform) = 0;
    virtual void PopTransform() = 0;
    virtual void PushClip(const Rect& rect) = 0;
    virtual void PopClip() = 0;
    // True when nothing inside rect can show under the current clip.
    virtual bool IsClippedOut(const Rect& rect) const = 0;

    virtual void FillRoundedRect(const Rect& rect, const CornerRadii& radii, Color color) = 0;
    // Border inside rect: each side its width and colour, corners rounded by radii.
    virtual void StrokeRoundedRect(const Rect& rect, const CornerRadii& radii, const BorderSides& border) = 0;
    // Convex polygons; the stroke lies inside the outline.
    virtual void FillPolygon(std::span<const Point> points, Color color) = 0;
    virtual void StrokePolygon(std::span<const Point> points, float width, Color color) = 0;
    // One line of text; topLeft is the top of its line box.
    virtual void DrawText(std::string_view text, const FontSpec& font, Point topLeft, Color color) = 0;
};

// Handed to an element's own painting (VisualElement::PaintContent and PaintOverlay).
struct PaintContext {
    Painter& Target;
    FontLibrary& Fonts;
    float Opacity = 1; // the element's opacity times its ancestors'
    Rect BorderBox;    // local coordinates: (0, 0, width, height)
    Rect ContentBox;   // inside border and padding
};

} // namespace Engine::UI
