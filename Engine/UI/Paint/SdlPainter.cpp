#include "Engine/UI/Paint/SdlPainter.h"

#include "Engine/Core/Debug.h"
#include "Engine/UI/Paint/CoverageMask.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace Engine::UI {

namespace {

// Past this many cached textures of a kind, those not drawn in the last frames are released.
constexpr std::size_t MaxCachedTextures = 1024;

int Round(float v) {
    return static_cast<int>(std::lround(v));
}
int Ceil(float v) {
    return static_cast<int>(std::ceil(v - 1e-3f));
}

// Arc segments for a mask: masks are built once, so be generous.
int MaskSegments(float radius) {
    return std::clamp(static_cast<int>(radius), 8, 64);
}

CornerRadii Clamped(const CornerRadii& r, float w, float h) {
    float limit = std::max(0.0f, std::min(w, h) / 2);
    return {std::clamp(r.TopLeft, 0.0f, limit), std::clamp(r.TopRight, 0.0f, limit),
            std::clamp(r.BottomRight, 0.0f, limit), std::clamp(r.BottomLeft, 0.0f, limit)};
}

// Binary cache keys: a kind tag and quantised numbers.
class Key {
public:
    // Writes into buffer (the painter's, reused so that a lookup allocates nothing).
    Key(std::string& buffer, char kind) : _bytes(buffer) {
        _bytes.clear();
        _bytes += kind;
    }
    Key& Add(float v) {
        auto q = static_cast<std::int32_t>(std::lround(v * 16));
        _bytes.append(reinterpret_cast<const char*>(&q), sizeof q);
        return *this;
    }
    std::string& Bytes() { return _bytes; }

private:
    std::string& _bytes;
};

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// The four border sides of a w x h box as regions split from each corner towards the inside, the
// way CSS divides corner colours.
std::vector<Point> SideRegion(int side, float w, float h, const float widths[4]) {
    auto split = [&](float ox, float oy, float dx, float dy) {
        if (dx == 0 && dy == 0)
            dx = std::fabs(ox - w / 2) > 0 ? (ox > 0 ? -1.0f : 1.0f) : 1.0f, dy = oy > 0 ? -1.0f : 1.0f;
        float tx = dx != 0 ? (w / 2) / std::fabs(dx) : 1e9f, ty = dy != 0 ? (h / 2) / std::fabs(dy) : 1e9f;
        float t = std::min(tx, ty);
        return Point{ox + dx * t, oy + dy * t};
    };
    float wl = widths[0], wt = widths[1], wr = widths[2], wb = widths[3];
    Point tl = split(0, 0, wl, wt), tr = split(w, 0, -wr, wt), br = split(w, h, -wr, -wb),
          bl = split(0, h, wl, -wb);
    switch (side) {
    case 0:
        return {{0, h}, {0, 0}, tl, bl};
    case 1:
        return {{0, 0}, {w, 0}, tr, tl};
    case 2:
        return {{w, 0}, {w, h}, br, tr};
    default:
        return {{w, h}, {0, h}, bl, br};
    }
}

} // namespace

std::uint64_t SdlPainter::_texturesCreated = 0;

SdlPainter::SdlPainter(SDL_Renderer* renderer, FontLibrary& fonts, float pixelScale)
    : _renderer(renderer), _fonts(fonts), _pixelScale(pixelScale) {}

SdlPainter::~SdlPainter() = default;

void SdlPainter::TextureDeleter::operator()(SDL_Texture* texture) const {
    SDL_DestroyTexture(texture);
}

void SdlPainter::ReportFailure(Failure failure, std::string_view what) {
    if (_reportedFailures & failure)
        return;
    _reportedFailures |= failure;
    Debug::LogError("SdlPainter: cannot " + std::string(what) + ": " + SDL_GetError());
}

Transform2D SdlPainter::Device() const {
    return Transform2D::Scaling(_pixelScale) * _transforms.back();
}

void SdlPainter::Clear(Color color) {
    ++_frame;
    Evict(_texts, _frame);
    Evict(_masks, _frame);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, color.R, color.G, color.B, color.A);
    if (_damage) {
        // SDL's clear ignores the clip rectangle: fill just the damaged pixels.
        SDL_Rect r{_damage->X, _damage->Y, _damage->W, _damage->H};
        SDL_RenderFillRect(_renderer, &r);
        return;
    }
    SDL_RenderClear(_renderer);
}

void SdlPainter::SetDamageClip(std::optional<PixelRect> region) {
    if (region)
        _damage = ClipRect{region->X, region->Y, std::max(0, region->Width), std::max(0, region->Height)};
    else
        _damage.reset();
    ApplyClip();
}

void SdlPainter::Evict(std::unordered_map<std::string, CachedTexture>& cache, std::uint64_t frame) {
    if (cache.size() <= MaxCachedTextures)
        return;
    for (auto it = cache.begin(); it != cache.end();) {
        if (it->second.LastUsed + 2 < frame) {
            it = cache.erase(it);
        } else {
            ++it;
        }
    }
}

void SdlPainter::PushTransform(const Transform2D& transform) {
    _transforms.push_back(_transforms.back() * transform);
}

void SdlPainter::PopTransform() {
    if (_transforms.size() > 1)
        _transforms.pop_back();
}

void SdlPainter::PushClip(const Rect& rect) {
    Rect bounds = Device().MapBounds(rect);
    ClipRect c{Round(bounds.X), Round(bounds.Y), 0, 0};
    c.W = Round(bounds.Right()) - c.X;
    c.H = Round(bounds.Bottom()) - c.Y;
    if (!_clips.empty() || _damage) {
        const ClipRect& top = _clips.empty() ? *_damage : _clips.back();
        int x0 = std::max(c.X, top.X), y0 = std::max(c.Y, top.Y);
        int x1 = std::min(c.X + c.W, top.X + top.W), y1 = std::min(c.Y + c.H, top.Y + top.H);
        c = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }
    _clips.push_back(c);
    ApplyClip();
}

void SdlPainter::PopClip() {
    if (_clips.empty())
        return;
    _clips.pop_back();
    ApplyClip();
}

void SdlPainter::ApplyClip() {
    if (_clips.empty() && !_damage) {
        SDL_RenderSetClipRect(_renderer, nullptr);
        return;
    }
    // SDL reads an empty rectangle as "no clip"; IsClippedOut keeps painters from drawing into one.
    const ClipRect& c = _clips.empty() ? *_damage : _clips.back();
    SDL_Rect r{c.X, c.Y, std::max(1, c.W), std::max(1, c.H)};
    SDL_RenderSetClipRect(_renderer, &r);
}

bool SdlPainter::IsClippedOut(const Rect& rect) const {
    Rect bounds = Device().MapBounds(rect);
    if (_clips.empty() && !_damage) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(_renderer, &w, &h);
        return !bounds.Intersects({0, 0, static_cast<float>(w), static_cast<float>(h)});
    }
    const ClipRect& c = _clips.empty() ? *_damage : _clips.back();
    if (c.W <= 0 || c.H <= 0)
        return true;
    return !bounds.Intersects(
        {static_cast<float>(c.X), static_cast<float>(c.Y), static_cast<float>(c.W), static_cast<float>(c.H)});
}

// --- Primitives ----------------------------------------------------------------------------------------

void SdlPainter::FillDeviceRect(int x0, int y0, int x1, int y1, Color color) {
    if (x1 <= x0 || y1 <= y0 || color.A == 0)
        return;
    SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
    SDL_SetRenderDrawBlendMode(_renderer, color.A == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(_renderer, color.R, color.G, color.B, color.A);
    SDL_RenderFillRect(_renderer, &r);
}

template <class Build>
SdlPainter::CachedTexture* SdlPainter::Mask(std::string& key, int width, int height, int flips,
                                            Build&& build) {
    if (width <= 0 || height <= 0)
        return nullptr;
    // The flips are part of the key: the caller's key names the unflipped shape.
    key += static_cast<char>(flips);
    auto it = _masks.find(key);
    if (it != _masks.end()) {
        it->second.LastUsed = _frame;
        return &it->second;
    }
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
        int sy = (flips & 2) ? height - 1 - y : y;
        for (int x = 0; x < width; ++x) {
            int sx = (flips & 1) ? width - 1 - x : x;
            row[x] = (static_cast<std::uint32_t>(mask.Alpha(sx, sy)) << 24) | 0x00ffffffu;
        }
    }
    CachedTexture entry{TextureHandle(SDL_CreateTextureFromSurface(_renderer, surface.get())), width, height,
                        _frame};
    ++_texturesCreated;
    if (!entry.Texture) {
        ReportFailure(NoMaskTexture, "create a texture for a shape");
        return nullptr;
    }
    SDL_SetTextureBlendMode(entry.Texture.get(), SDL_BLENDMODE_BLEND);
    return &_masks.emplace(key, std::move(entry)).first->second;
}

void SdlPainter::Blit(CachedTexture* texture, int x, int y, Color color) {
    if (!texture || color.A == 0)
        return;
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

void SdlPainter::FillBoxAxisAligned(int x0, int y0, int x1, int y1, const CornerRadii& radii, Color color) {
    int w = x1 - x0, h = y1 - y0;
    CornerRadii r = Clamped(radii, static_cast<float>(w), static_cast<float>(h));
    if (r.IsZero()) {
        FillDeviceRect(x0, y0, x1, y1, color);
        return;
    }
    const float rad[4] = {r.TopLeft, r.TopRight, r.BottomRight, r.BottomLeft};
    int c[4];
    for (int k = 0; k < 4; ++k)
        c[k] = Ceil(rad[k]);
    int top = std::max(c[0], c[1]), bottom = std::max(c[3], c[2]);
    if (top + bottom > h)
        bottom = std::max(0, h - top);
    FillDeviceRect(x0, y0 + top, x1, y1 - bottom, color);
    auto corner = [&](int k, int x, int y) {
        if (c[k] == 0)
            return;
        float radius = rad[k];
        int size = c[k];
        Blit(Mask(Key(_key, 'c').Add(radius).Add(static_cast<float>(size)).Bytes(), size, size,
                  CornerFlips[k],
                  [&](CoverageMask& m) {
                      std::vector<Point> p{{0, static_cast<float>(size)}, {0, radius}};
                      AppendQuarterArc(p, {radius, radius}, radius, radius, 180, MaskSegments(radius));
                      p.push_back({static_cast<float>(size), 0});
                      p.push_back({static_cast<float>(size), static_cast<float>(size)});
                      m.AddConvex(p);
                  }),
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

void SdlPainter::StrokeBoxAxisAligned(int x0, int y0, int x1, int y1, const CornerRadii& radii,
                                      const int widths[4], const Color colors[4]) {
    int w = x1 - x0, h = y1 - y0;
    CornerRadii r = Clamped(radii, static_cast<float>(w), static_cast<float>(h));
    int wl = widths[0], wt = widths[1], wr = widths[2], wb = widths[3];
    const float rad[4] = {r.TopLeft, r.TopRight, r.BottomRight, r.BottomLeft};
    // Per corner: the widths of its vertical and horizontal side, and which sides those are.
    const int vertical[4] = {wl, wr, wr, wl}, horizontal[4] = {wt, wt, wb, wb};
    const int verticalSide[4] = {0, 2, 2, 0}, horizontalSide[4] = {1, 1, 3, 3};
    int cx[4], cy[4];
    for (int k = 0; k < 4; ++k) {
        cx[k] = std::max(Ceil(rad[k]), vertical[k]);
        cy[k] = std::max(Ceil(rad[k]), horizontal[k]);
    }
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
        bool same = cv == ch || wv == 0 || wh == 0;
        // part 0: the vertical side's half, 1: the horizontal side's, 2: both
        auto draw = [&](int part, Color color) {
            std::string& key = Key(_key, 'r')
                                   .Add(radius)
                                   .Add(static_cast<float>(wv))
                                   .Add(static_cast<float>(wh))
                                   .Add(static_cast<float>(part))
                                   .Bytes();
            Blit(
                Mask(
                    key, cx[k], cy[k], CornerFlips[k],
                    [&](CoverageMask& m) {
                        float fx = static_cast<float>(cx[k] + 1), fy = static_cast<float>(cy[k] + 1);
                        std::vector<Point> outer{{0, fy}, {0, radius}};
                        if (radius > 0)
                            AppendQuarterArc(outer, {radius, radius}, radius, radius, 180,
                                             MaskSegments(radius));
                        outer.push_back({radius, 0});
                        outer.push_back({fx, 0});
                        outer.push_back({fx, fy});
                        float icx = std::max(radius, static_cast<float>(wv)),
                              icy = std::max(radius, static_cast<float>(wh));
                        std::vector<Point> inner{{static_cast<float>(wv), fy}, {static_cast<float>(wv), icy}};
                        if (icx - static_cast<float>(wv) > 0 && icy - static_cast<float>(wh) > 0)
                            AppendQuarterArc(inner, {icx, icy}, icx - static_cast<float>(wv),
                                             icy - static_cast<float>(wh), 180, MaskSegments(radius));
                        inner.push_back({icx, static_cast<float>(wh)});
                        inner.push_back({fx, static_cast<float>(wh)});
                        inner.push_back({fx, fy});
                        Point dir{static_cast<float>(std::max(wv, 0)), static_cast<float>(std::max(wh, 0))};
                        if (part == 0) {
                            outer = ClipToHalfPlane(outer, {0, 0}, dir);
                            inner = ClipToHalfPlane(inner, {0, 0}, dir);
                        } else if (part == 1) {
                            outer = ClipToHalfPlane(outer, dir, {0, 0});
                            inner = ClipToHalfPlane(inner, dir, {0, 0});
                        }
                        m.AddConvex(outer);
                        m.AddConvex(inner, -1);
                    }),
                cornerX[k], cornerY[k], color);
        };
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
        Point a = t.Apply({rect.X, rect.Y}), b = t.Apply({rect.Right(), rect.Bottom()});
        float s = t.A;
        FillBoxAxisAligned(
            Round(a.X), Round(a.Y), Round(b.X), Round(b.Y),
            {radii.TopLeft * s, radii.TopRight * s, radii.BottomRight * s, radii.BottomLeft * s}, color);
        return;
    }
    // Rotated: one mask of the whole box at its device scale, drawn as a quad.
    float s = t.ScaleFactor();
    int w = Ceil(rect.Width * s), h = Ceil(rect.Height * s);
    CornerRadii r =
        Clamped({radii.TopLeft * s, radii.TopRight * s, radii.BottomRight * s, radii.BottomLeft * s},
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
        BoxPaths p = BuildBoxPaths({0, 0, static_cast<float>(w), static_cast<float>(h)}, r, 0, 0, 0, 0,
                                   MaskSegments(maxRadius));
        m.AddConvex(p.Outer);
    });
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
    CornerRadii r =
        Clamped({radii.TopLeft * s, radii.TopRight * s, radii.BottomRight * s, radii.BottomLeft * s}, fw, fh);
    float widths[4];
    for (int k = 0; k < 4; ++k)
        widths[k] = colors[k].A == 0 ? 0 : logical[k] * s;
    float maxRadius = std::max({r.TopLeft, r.TopRight, r.BottomRight, r.BottomLeft});
    Rect quad{rect.X, rect.Y, fw / s, fh / s};
    // One mask per colour, holding every side of that colour: coverage adds up across the splits, so
    // same-coloured sides meet without a seam.
    auto ring = [&](unsigned sides, Color color) {
        Key key(_key, 'R');
        key.Add(fw).Add(fh).Add(r.TopLeft).Add(r.TopRight).Add(r.BottomRight).Add(r.BottomLeft);
        for (float width : widths)
            key.Add(width);
        key.Add(static_cast<float>(sides));
        DrawQuad(Mask(key.Bytes(), w, h, 0,
                      [&](CoverageMask& m) {
                          BoxPaths p = BuildBoxPaths({0, 0, fw, fh}, r, widths[0], widths[1], widths[2],
                                                     widths[3], MaskSegments(maxRadius));
                          if (sides == 15) {
                              m.AddConvex(p.Outer);
                              m.AddConvex(p.Inner, -1);
                              return;
                          }
                          for (int side = 0; side < 4; ++side) {
                              if (!(sides & (1u << side)))
                                  continue;
                              std::vector<Point> region = SideRegion(side, fw, fh, widths);
                              m.AddConvex(ClipConvex(p.Outer, region));
                              m.AddConvex(ClipConvex(p.Inner, region), -1);
                          }
                      }),
                 quad, t, color);
    };
    unsigned done = 0;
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
    StrokePolygon(points, -1, color);
}

void SdlPainter::StrokePolygon(std::span<const Point> points, float width, Color color) {
    // width < 0 fills (FillPolygon shares this path).
    if (points.size() < 3 || color.A == 0 || width == 0)
        return;
    Transform2D t = Device();
    float s = t.ScaleFactor();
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
        local.push_back({(p.X - minX) * s, (p.Y - minY) * s});
        key.Add(local.back().X).Add(local.back().Y);
    }
    MakeClockwise(local);
    int w = Ceil((maxX - minX) * s), h = Ceil((maxY - minY) * s);
    CachedTexture* mask = Mask(key.Bytes(), w, h, 0, [&](CoverageMask& m) {
        m.AddConvex(local);
        if (width > 0)
            m.AddConvex(InsetConvex(local, width * s), -1);
    });
    if (t.IsAxisAligned()) {
        Point origin = t.Apply({minX, minY});
        Blit(mask, Round(origin.X), Round(origin.Y), color);
    } else {
        DrawQuad(mask, {minX, minY, static_cast<float>(w) / s, static_cast<float>(h) / s}, t, color);
    }
}

// --- Text ----------------------------------------------------------------------------------------------

SdlPainter::CachedTexture* SdlPainter::TextTexture(std::string_view text, int pixelSize, bool bold) {
    std::uint32_t size = (static_cast<std::uint32_t>(pixelSize) << 1) | (bold ? 1u : 0u);
    std::string& key = _key;
    key.assign(reinterpret_cast<const char*>(&size), sizeof size);
    key.append(text);
    auto it = _texts.find(key);
    if (it != _texts.end()) {
        it->second.LastUsed = _frame;
        return &it->second;
    }
    std::string line(text);
    Surface surface(
        TTF_RenderUTF8_Blended(_fonts.Font(pixelSize, bold), line.c_str(), SDL_Color{255, 255, 255, 255}));
    if (!surface) {
        ReportFailure(NoTextSurface, "render text");
        return nullptr;
    }
    CachedTexture entry{TextureHandle(SDL_CreateTextureFromSurface(_renderer, surface.get())), surface->w,
                        surface->h, _frame};
    ++_texturesCreated;
    if (!entry.Texture) {
        ReportFailure(NoTextTexture, "create a texture for text");
        return nullptr;
    }
    SDL_SetTextureBlendMode(entry.Texture.get(), SDL_BLENDMODE_BLEND);
    return &_texts.emplace(key, std::move(entry)).first->second;
}

void SdlPainter::DrawText(std::string_view text, const FontSpec& font, Point topLeft, Color color) {
    if (text.empty() || color.A == 0)
        return;
    Transform2D t = Device();
    float scale = t.ScaleFactor();
    CachedTexture* entry = TextTexture(text, std::max(1, Round(font.Size * scale)), font.Bold);
    if (!entry)
        return;
    if (t.IsAxisAligned()) {
        Point p = t.Apply(topLeft);
        Blit(entry, Round(p.X), Round(p.Y), color);
        return;
    }
    DrawQuad(entry,
             {topLeft.X, topLeft.Y, static_cast<float>(entry->Width) / scale,
              static_cast<float>(entry->Height) / scale},
             t, color);
}

} // namespace Engine::UI
