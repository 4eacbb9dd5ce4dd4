/*
 * Turns logical drawing calls into SDL draws in device pixels. A shape is first mapped through the
 * current transform: axis-aligned boxes become filled rectangles plus small corner masks, while
 * polygons and rotated shapes become one mask each. Masks are white textures with coverage as
 * alpha, found by a binary key in the cache and tinted when drawn, so one texture serves any
 * colour. All keys are built in one shared string, so a key must be used up before the next is
 * started. Clear also begins a new frame in the text and mask caches.
 */
#include "Engine/UI/Paint/SdlPainter.h"

#include "Engine/Core/Debug.h"
#include "Engine/UI/Paint/CoverageMask.h"
#include "Engine/UI/Paint/StrokeGeometry.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace Engine::UI {

namespace {

int Round(float v) {
    return static_cast<int>(std::lround(v));
}
// The small allowance keeps float noise from adding a pixel: 12.0004 gives 12, while 12.01 gives
// 13.
int Ceil(float v) {
    return static_cast<int>(std::ceil(v - 1e-3f));
}

// Binary cache keys: a kind tag and quantised numbers.
class Key {
public:
    // Writes into buffer (the painter's, reused so that a lookup allocates nothing).
    Key(std::string& buffer, char kind) : _bytes(buffer) {
        // Starting a key wipes the previous one, as both live in the same buffer.
        _bytes.clear();
        // The tag keeps shapes apart whose numbers happen to be equal, such as a filled and a
        // stroked polygon.
        _bytes += kind;
    }
    Key& Add(float v) {
        // Sixteenths of a pixel: 4.0 and 4.03 both become 64 and share a mask, while 4.1 becomes
        // 66 and gets its own.
        auto q = static_cast<std::int32_t>(std::lround(v * 16));
        _bytes.append(reinterpret_cast<const char*>(&q), sizeof q);
        return *this;
    }
    std::string& Bytes() { return _bytes; }

private:
    std::string& _bytes;
};

// Frees the surface on every way out of Mask, including the early return when no texture can be
// made.
struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

} // namespace

SdlPainter::SdlPainter(SDL_Renderer* renderer, FontLibrary& fonts, float pixelScale)
    : _renderer(renderer), _transforms(pixelScale), _texts(renderer, fonts) {}

SdlPainter::~SdlPainter() = default;

void SdlPainter::ReportFailure(Failure failure, std::string_view what) {
    // One bit per kind of failure, so a call that fails in every frame does not flood the log.
    if (_reportedFailures & failure)
        return;
    _reportedFailures |= failure;
    Debug::LogError("SdlPainter: cannot " + std::string(what) + ": " + SDL_GetError());
}

void SdlPainter::Clear(Color color) {
    _texts.BeginFrame();
    _masks.BeginFrame();
    // Without blending the colour replaces what was there, alpha included, even when it is
    // translucent.
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, color.R, color.G, color.B, color.A);
    if (const auto& damage = _clips.Damage()) {
        // SDL's clear ignores the clip rectangle: fill just the damaged pixels.
        SDL_Rect r{damage->X, damage->Y, damage->Width, damage->Height};
        SDL_RenderFillRect(_renderer, &r);
        return;
    }
    SDL_RenderClear(_renderer);
}

void SdlPainter::SetDamageClip(std::optional<PixelRect> region) {
    _clips.SetDamage(region);
    ApplyClip();
}

void SdlPainter::PushTransform(const Transform2D& transform) {
    _transforms.Push(transform);
}

void SdlPainter::PopTransform() {
    _transforms.Pop();
}

void SdlPainter::PushClip(const Rect& rect) {
    // The rectangle is mapped with the transform current at this moment, so transforms pushed
    // later do not move the clip.
    _clips.Push(Device().MapBounds(rect));
    ApplyClip();
}

void SdlPainter::PopClip() {
    _clips.Pop();
    ApplyClip();
}

// SDL holds a single clip rectangle, so the top of the stack has to be handed over again after
// each push, pop or damage change.
void SdlPainter::ApplyClip() {
    const PixelRect* c = _clips.Top();
    if (!c) {
        SDL_RenderSetClipRect(_renderer, nullptr);
        return;
    }
    // SDL reads an empty rectangle as "no clip"; IsClippedOut keeps painters from drawing into one.
    SDL_Rect r{c->X, c->Y, std::max(1, c->Width), std::max(1, c->Height)};
    SDL_RenderSetClipRect(_renderer, &r);
}

bool SdlPainter::IsClippedOut(const Rect& rect) const {
    PixelRect target;
    // The output size is only needed when no clip bounds the drawing; otherwise target stays as
    // constructed.
    if (!_clips.Top())
        SDL_GetRendererOutputSize(_renderer, &target.Width, &target.Height);
    return _clips.IsClippedOut(Device().MapBounds(rect), target);
}

// --- Primitives ----------------------------------------------------------------------------------------

void SdlPainter::FillDeviceRect(int x0, int y0, int x1, int y1, Color color) {
    // Box code relies on this: strips between corners may come out with no width or height and are
    // then skipped.
    if (x1 <= x0 || y1 <= y0 || color.A == 0)
        return;
    SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
    // An opaque colour gives the same result without blending, which spares reading the target.
    SDL_SetRenderDrawBlendMode(_renderer, color.A == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(_renderer, color.R, color.G, color.B, color.A);
    SDL_RenderFillRect(_renderer, &r);
}

// Looks the shape up and, when it is new, rasterises it, copies the coverage into a surface and
// uploads that as a texture. Returns null for an empty size or a failed SDL call, which Blit and
// DrawQuad accept and skip. The build callback must not start another Key, because key is read
// again by the insert after it has run.
template <class Build>
SdlPainter::CachedTexture* SdlPainter::Mask(std::string& key, int width, int height, int flips,
                                            Build&& build) {
    if (width <= 0 || height <= 0)
        return nullptr;
    // The flips are part of the key: the caller's key names the unflipped shape.
    key += static_cast<char>(flips);
    if (CachedTexture* cached = _masks.Find(key))
        return cached;
    CoverageMask mask(width, height);
    build(mask);
    Surface surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!surface) {
        ReportFailure(NoMaskSurface, "create a surface for a shape");
        return nullptr;
    }
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                     y * surface->pitch);
        // Flipping happens on reading: with height 4 and flip 2, texture row 0 takes mask row 3.
        // Width and height never swap, so they hold for the flipped shape too.
        int sy = (flips & 2) ? height - 1 - y : y;
        for (int x = 0; x < width; ++x) {
            int sx = (flips & 1) ? width - 1 - x : x;
            // White in the colour channels lets the colour modulation at draw time give exactly
            // the wanted colour; only alpha varies.
            row[x] = (static_cast<std::uint32_t>(mask.Alpha(sx, sy)) << 24) | 0x00ffffffu;
        }
    }
    TextureCache::Handle texture(SDL_CreateTextureFromSurface(_renderer, surface.get()));
    if (!texture) {
        ReportFailure(NoMaskTexture, "create a texture for a shape");
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    return _masks.Insert(key, std::move(texture), width, height);
}

void SdlPainter::Blit(CachedTexture* texture, int x, int y, Color color) {
    if (!texture || color.A == 0)
        return;
    // The tint is state of the shared texture and may be left over from another shape, so it is
    // set before each copy.
    SDL_SetTextureColorMod(texture->Texture.get(), color.R, color.G, color.B);
    SDL_SetTextureAlphaMod(texture->Texture.get(), color.A);
    SDL_Rect dst{x, y, texture->Width, texture->Height};
    SDL_RenderCopy(_renderer, texture->Texture.get(), nullptr, &dst);
}

void SdlPainter::DrawQuad(CachedTexture* texture, const Rect& r, const Transform2D& t, Color color) {
    if (!texture || color.A == 0)
        return;
    SDL_SetTextureColorMod(texture->Texture.get(), color.R, color.G, color.B);
    SDL_SetTextureAlphaMod(texture->Texture.get(), color.A);
    // Elements only rotate and scale: a rotated copy about the rectangle's top-left corner, filtered.
    Point origin = t.Apply({r.X, r.Y});
    // The quad keeps its unrotated size in device pixels; SDL then turns it about the pivot, which
    // is the corner already mapped to its final place.
    float s = t.ScaleFactor();
    SDL_FRect dst{origin.X, origin.Y, r.Width * s, r.Height * s};
    SDL_FPoint pivot{0, 0};
    SDL_SetTextureScaleMode(texture->Texture.get(), SDL_ScaleModeLinear);
    SDL_RenderCopyExF(_renderer, texture->Texture.get(), nullptr, &dst, t.RotationDegrees(), &pivot,
                      SDL_FLIP_NONE);
}

// --- Boxes ---------------------------------------------------------------------------------------------

// Corner k (0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left) as flips of a top-left corner.
static constexpr int CornerFlips[4] = {0, 1, 3, 2};

// Fills the rows between the corners as one band, then the top and bottom rows piece by piece. For
// a 100 by 50 box with radii 10 top-left, 4 top-right and none below, the band covers rows 10 to
// 50, the masks are 10 and 4 pixels square, one strip spans columns 10 to 96, and another fills
// rows 4 to 10 under the smaller corner. No pixel is filled twice there, which matters for
// translucent colours.
void SdlPainter::FillBoxAxisAligned(int x0, int y0, int x1, int y1, const CornerRadii& radii, Color color) {
    int w = x1 - x0, h = y1 - y0;
    CornerRadii r = ClampedRadii(radii, static_cast<float>(w), static_cast<float>(h));
    if (r.IsZero()) {
        FillDeviceRect(x0, y0, x1, y1, color);
        return;
    }
    const float rad[4] = {r.TopLeft, r.TopRight, r.BottomRight, r.BottomLeft};
    int c[4];
    for (int k = 0; k < 4; ++k)
        c[k] = Ceil(rad[k]);
    int top = std::max(c[0], c[1]), bottom = std::max(c[3], c[2]);
    // Rounding up can make the corners taller than the box: with height 21 and radii of 10.5 both
    // become 11, so bottom drops to 10 and the middle band is empty.
    if (top + bottom > h)
        bottom = std::max(0, h - top);
    FillDeviceRect(x0, y0 + top, x1, y1 - bottom, color);
    auto corner = [&](int k, int x, int y) {
        if (c[k] == 0)
            return;
        float radius = rad[k];
        int size = c[k];
        // The size belongs in the key beside the radius: 4.0 and 4.02 have the same quantised
        // radius, but need 4 and 5 pixels.
        Blit(Mask(Key(_key, 'c').Add(radius).Add(static_cast<float>(size)).Bytes(), size, size,
                  CornerFlips[k], [&](CoverageMask& m) { AddCornerFill(m, radius, size); }),
             x, y, color);
    };
    corner(0, x0, y0);
    FillDeviceRect(x0, y0 + c[0], x0 + c[0], y0 + top, color);
    FillDeviceRect(x0 + c[0], y0, x1 - c[1], y0 + top, color);
    corner(1, x1 - c[1], y0);
    FillDeviceRect(x1 - c[1], y0 + c[1], x1, y0 + top, color);
    corner(3, x0, y1 - c[3]);
    FillDeviceRect(x0, y1 - bottom, x0 + c[3], y1 - c[3], color);
    FillDeviceRect(x0 + c[3], y1 - bottom, x1 - c[2], y1, color);
    corner(2, x1 - c[2], y1 - c[2]);
    FillDeviceRect(x1 - c[2], y1 - bottom, x1, y1 - c[2], color);
}

// Draws the straight sides as rectangles and each corner as a block of its own, where two sides of
// different width or colour can meet. Widths and colours are in the order left, top, right,
// bottom.
void SdlPainter::StrokeBoxAxisAligned(int x0, int y0, int x1, int y1, const CornerRadii& radii,
                                      const int widths[4], const Color colors[4]) {
    int w = x1 - x0, h = y1 - y0;
    CornerRadii r = ClampedRadii(radii, static_cast<float>(w), static_cast<float>(h));
    int wl = widths[0], wt = widths[1], wr = widths[2], wb = widths[3];
    const float rad[4] = {r.TopLeft, r.TopRight, r.BottomRight, r.BottomLeft};
    // Per corner: the widths of its vertical and horizontal side, and which sides those are.
    const int vertical[4] = {wl, wr, wr, wl}, horizontal[4] = {wt, wt, wb, wb};
    const int verticalSide[4] = {0, 2, 2, 0}, horizontalSide[4] = {1, 1, 3, 3};
    int cx[4], cy[4];
    for (int k = 0; k < 4; ++k) {
        // The block must hold both the curve and the full border widths: radius 3 with sides 5
        // wide needs 5 by 5 pixels, and a square corner with sides 2 and 1 wide still needs 2 by
        // 1.
        cx[k] = std::max(Ceil(rad[k]), vertical[k]);
        cy[k] = std::max(Ceil(rad[k]), horizontal[k]);
    }
    // The sides stop where the corner blocks begin, so a translucent border is not blended twice
    // at the ends.
    FillDeviceRect(x0 + cx[0], y0, x1 - cx[1], y0 + wt, colors[1]);
    FillDeviceRect(x0 + cx[3], y1 - wb, x1 - cx[2], y1, colors[3]);
    FillDeviceRect(x0, y0 + cy[0], x0 + wl, y1 - cy[3], colors[0]);
    FillDeviceRect(x1 - wr, y0 + cy[1], x1, y1 - cy[2], colors[2]);
    const int cornerX[4] = {x0, x1 - cx[1], x1 - cx[2], x0};
    const int cornerY[4] = {y0, y0, y1 - cy[2], y1 - cy[3]};
    for (int k = 0; k < 4; ++k) {
        float radius = rad[k];
        int wv = vertical[k], wh = horizontal[k];
        if (wv == 0 && wh == 0)
            continue;
        Color cv = colors[verticalSide[k]], ch = colors[horizontalSide[k]];
        // One mask is enough when the colours match or only one side exists. Two separately
        // blended halves would let the background show through along the split.
        bool same = cv == ch || wv == 0 || wh == 0;
        // part 0: the vertical side's half, 1: the horizontal side's, 2: both
        auto draw = [&](int part, Color color) {
            std::string& key = Key(_key, 'r')
                                   .Add(radius)
                                   .Add(static_cast<float>(wv))
                                   .Add(static_cast<float>(wh))
                                   .Add(static_cast<float>(part))
                                   .Bytes();
            Blit(Mask(key, cx[k], cy[k], CornerFlips[k],
                      [&](CoverageMask& m) { AddCornerStroke(m, radius, wv, wh, cx[k], cy[k], part); }),
                 cornerX[k], cornerY[k], color);
        };
        // A red left and a blue top side take two masks, part 0 in red and part 1 in blue. If the
        // vertical side has no width, the colour comes from the horizontal one.
        if (same) {
            draw(2, wv == 0 ? ch : cv);
        } else {
            draw(0, cv);
            draw(1, ch);
        }
    }
}

void SdlPainter::FillRoundedRect(const Rect& rect, const CornerRadii& radii, Color color) {
    if (color.A == 0 || rect.IsEmpty())
        return;
    Transform2D t = Device();
    if (t.IsAxisAligned()) {
        // Both corners are mapped and rounded on their own, not the size: boxes ending and
        // starting at 10.4 both snap to 10, so neighbours leave no gap.
        Point a = t.Apply({rect.X, rect.Y}), b = t.Apply({rect.Right(), rect.Bottom()});
        float s = t.A;
        FillBoxAxisAligned(
            Round(a.X), Round(a.Y), Round(b.X), Round(b.Y),
            {radii.TopLeft * s, radii.TopRight * s, radii.BottomRight * s, radii.BottomLeft * s}, color);
        return;
    }
    // Rotated: one mask of the whole box at its device scale, drawn as a quad.
    float s = t.ScaleFactor();
    // Rounded up so that the mask holds the last partly covered pixel. At scale 2 a width of 33.3
    // becomes 67 pixels.
    int w = Ceil(rect.Width * s), h = Ceil(rect.Height * s);
    // Radii are clamped after scaling, against the size the mask really has, and the key uses
    // these final values.
    CornerRadii r =
        ClampedRadii({radii.TopLeft * s, radii.TopRight * s, radii.BottomRight * s, radii.BottomLeft * s},
                     static_cast<float>(w), static_cast<float>(h));
    std::string& key = Key(_key, 'b')
                           .Add(static_cast<float>(w))
                           .Add(static_cast<float>(h))
                           .Add(r.TopLeft)
                           .Add(r.TopRight)
                           .Add(r.BottomRight)
                           .Add(r.BottomLeft)
                           .Bytes();
    CachedTexture* mask = Mask(key, w, h, 0, [&](CoverageMask& m) {
        float maxRadius = std::max({r.TopLeft, r.TopRight, r.BottomRight, r.BottomLeft});
        // With zero border widths only the outer path matters here, and it is filled whole.
        BoxPaths p = BuildBoxPaths({0, 0, static_cast<float>(w), static_cast<float>(h)}, r, 0, 0, 0, 0,
                                   MaskSegments(maxRadius));
        m.AddConvex(p.Outer);
    });
    // Dividing by the scale cancels the multiplication in DrawQuad: 67 pixels at scale 2 pass as
    // 33.5 logical units and are drawn 67 wide, one texel to a pixel.
    DrawQuad(mask, {rect.X, rect.Y, static_cast<float>(w) / s, static_cast<float>(h) / s}, t, color);
}

void SdlPainter::StrokeRoundedRect(const Rect& rect, const CornerRadii& radii, const BorderSides& border) {
    if (border.IsEmpty() || rect.IsEmpty())
        return;
    Transform2D t = Device();
    const Color colors[4] = {border.LeftColor, border.TopColor, border.RightColor, border.BottomColor};
    const float logical[4] = {border.Left, border.Top, border.Right, border.Bottom};
    if (t.IsAxisAligned()) {
        Point a = t.Apply({rect.X, rect.Y}), b = t.Apply({rect.Right(), rect.Bottom()});
        float s = t.A;
        int widths[4];
        // A visible side never rounds away: width 1 at scale 0.25 rounds to 0 and is raised to 1.
        // A side with a transparent colour counts as absent, so its neighbours' corners are drawn
        // without it.
        for (int k = 0; k < 4; ++k)
            widths[k] = colors[k].A == 0 ? 0 : std::max(logical[k] > 0 ? 1 : 0, Round(logical[k] * s));
        StrokeBoxAxisAligned(
            Round(a.X), Round(a.Y), Round(b.X), Round(b.Y),
            {radii.TopLeft * s, radii.TopRight * s, radii.BottomRight * s, radii.BottomLeft * s}, widths,
            colors);
        return;
    }
    float s = t.ScaleFactor();
    int w = Ceil(rect.Width * s), h = Ceil(rect.Height * s);
    float fw = static_cast<float>(w), fh = static_cast<float>(h);
    CornerRadii r = ClampedRadii(
        {radii.TopLeft * s, radii.TopRight * s, radii.BottomRight * s, radii.BottomLeft * s}, fw, fh);
    float widths[4];
    // Rotated borders keep fractional widths, since their edges are anti-aliased and not snapped
    // to pixels.
    for (int k = 0; k < 4; ++k)
        widths[k] = colors[k].A == 0 ? 0 : logical[k] * s;
    Rect quad{rect.X, rect.Y, fw / s, fh / s};
    // One mask per colour, holding every side of that colour: coverage adds up across the splits, so
    // same-coloured sides meet without a seam.
    auto ring = [&](unsigned sides, Color color) {
        Key key(_key, 'R');
        key.Add(fw).Add(fh).Add(r.TopLeft).Add(r.TopRight).Add(r.BottomRight).Add(r.BottomLeft);
        for (float width : widths)
            key.Add(width);
        // The set of sides is part of the key because two rings of one box can differ in nothing
        // else.
        key.Add(static_cast<float>(sides));
        DrawQuad(
            Mask(key.Bytes(), w, h, 0, [&](CoverageMask& m) { AddBorderSides(m, fw, fh, r, widths, sides); }),
            quad, t, color);
    };
    unsigned done = 0;
    // Gathers the sides by colour and draws each group once. With left and top red and right and
    // bottom blue, k = 0 draws bits 0 and 1 (value 3), k = 1 is already done, and k = 2 draws bits
    // 2 and 3 (value 12). Sides of zero width join whichever group is being drawn and never start
    // one.
    for (int k = 0; k < 4; ++k) {
        if (widths[k] <= 0 || (done & (1u << k)))
            continue;
        unsigned sides = 0;
        for (int j = 0; j < 4; ++j)
            if (colors[j] == colors[k] || widths[j] == 0)
                sides |= 1u << j;
        done |= sides;
        ring(sides, colors[k]);
    }
}

// --- Polygons ------------------------------------------------------------------------------------------

void SdlPainter::FillPolygon(std::span<const Point> points, Color color) {
    // The negative width selects filling and also the tag that keeps fills and strokes apart in
    // the cache.
    StrokePolygon(points, -1, color);
}

void SdlPainter::StrokePolygon(std::span<const Point> points, float width, Color color) {
    // width < 0 fills (FillPolygon shares this path).
    if (points.size() < 3 || color.A == 0 || width == 0)
        return;
    Transform2D t = Device();
    float s = t.ScaleFactor();
    // The bounding box gives the mask its size and the corner at which it is placed.
    float minX = points[0].X, minY = points[0].Y, maxX = minX, maxY = minY;
    for (const Point& p : points) {
        minX = std::min(minX, p.X);
        minY = std::min(minY, p.Y);
        maxX = std::max(maxX, p.X);
        maxY = std::max(maxY, p.Y);
    }
    std::vector<Point> local;
    local.reserve(points.size());
    Key key(_key, width < 0 ? 'p' : 's');
    key.Add(width * s);
    for (const Point& p : points) {
        // Points are taken relative to the bounding box, so the same polygon drawn elsewhere finds
        // the same mask; its position enters only when the mask is drawn.
        local.push_back({(p.X - minX) * s, (p.Y - minY) * s});
        key.Add(local.back().X).Add(local.back().Y);
    }
    // The winding is settled before the points are rasterised or inset. The key already holds them
    // in the caller's order, so one outline given in both directions takes two entries.
    MakeClockwise(local);
    int w = Ceil((maxX - minX) * s), h = Ceil((maxY - minY) * s);
    CachedTexture* mask = Mask(key.Bytes(), w, h, 0, [&](CoverageMask& m) {
        m.AddConvex(local);
        // A stroke is the whole polygon minus its inset copy: a pixel inside both gets 1 - 1 = 0,
        // and partly covered edge pixels keep the difference.
        if (width > 0)
            m.AddConvex(InsetConvex(local, width * s), -1);
    });
    if (t.IsAxisAligned()) {
        // A whole-pixel position lets the mask be copied texel for texel, so its edges are not
        // softened again.
        Point origin = t.Apply({minX, minY});
        Blit(mask, Round(origin.X), Round(origin.Y), color);
    } else {
        DrawQuad(mask, {minX, minY, static_cast<float>(w) / s, static_cast<float>(h) / s}, t, color);
    }
}

// --- Text ----------------------------------------------------------------------------------------------

void SdlPainter::DrawText(std::string_view text, const FontSpec& font, Point topLeft, Color color) {
    if (text.empty() || color.A == 0)
        return;
    Transform2D t = Device();
    float scale = t.ScaleFactor();
    // The line is rendered at its device size, at least 1 pixel: size 16 at scale 1.25 asks for a
    // 20 pixel font. Nothing is stretched afterwards.
    CachedTexture* entry = _texts.Line(text, std::max(1, Round(font.Size * scale)), font.Bold);
    if (!entry)
        return;
    if (t.IsAxisAligned()) {
        Point p = t.Apply(topLeft);
        Blit(entry, Round(p.X), Round(p.Y), color);
        return;
    }
    // The texture is measured in device pixels, so it is divided back to logical units for
    // DrawQuad: 150 pixels at scale 1.5 pass as 100 and are drawn 150 wide.
    DrawQuad(entry,
             {topLeft.X, topLeft.Y, static_cast<float>(entry->Width) / scale,
              static_cast<float>(entry->Height) / scale},
             t, color);
}

} // namespace Engine::UI
