#include "Engine/UI/Layout/FlexLayout.h"

#include "Engine/UI/Elements/VisualElement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace Engine::UI {

namespace {

constexpr float Inf = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

bool Known(float v) {
    return !std::isnan(v);
}
float OrZero(float v) {
    return Known(v) ? v : 0;
}
float Res(const Length& l, float base) {
    return l.Resolve(base);
}
float ResMin(const Length& l, float base) {
    return OrZero(l.Resolve(base));
}
float ResMax(const Length& l, float base) {
    float v = l.Resolve(base);
    return Known(v) ? v : Inf;
}
float Clamp(float v, float lo, float hi) {
    return std::max(lo, std::min(v, hi));
}

// Padding, border and margins of one element, resolved against its owner's width.
struct Box {
    float PadLeft, PadTop, PadRight, PadBottom;
    float MarginLeft, MarginTop, MarginRight, MarginBottom;
    float MinWidth, MaxWidth, MinHeight, MaxHeight;

    float PadWidth() const { return PadLeft + PadRight; }
    float PadHeight() const { return PadTop + PadBottom; }
};

Box ResolveBox(const ComputedStyle& s, float ownerWidth, float ownerHeight) {
    Box b;
    b.PadLeft = OrZero(Res(s.PaddingLeft, ownerWidth)) + s.BorderLeftWidth;
    b.PadRight = OrZero(Res(s.PaddingRight, ownerWidth)) + s.BorderRightWidth;
    b.PadTop = OrZero(Res(s.PaddingTop, ownerWidth)) + s.BorderTopWidth;
    b.PadBottom = OrZero(Res(s.PaddingBottom, ownerWidth)) + s.BorderBottomWidth;
    b.MarginLeft = OrZero(Res(s.MarginLeft, ownerWidth));
    b.MarginRight = OrZero(Res(s.MarginRight, ownerWidth));
    b.MarginTop = OrZero(Res(s.MarginTop, ownerWidth));
    b.MarginBottom = OrZero(Res(s.MarginBottom, ownerWidth));
    // A border box is never smaller than its padding and border.
    b.MinWidth = std::max(ResMin(s.MinWidth, ownerWidth), b.PadWidth());
    b.MaxWidth = std::max(ResMax(s.MaxWidth, ownerWidth), b.MinWidth);
    b.MinHeight = std::max(ResMin(s.MinHeight, ownerHeight), b.PadHeight());
    b.MaxHeight = std::max(ResMax(s.MaxHeight, ownerHeight), b.MinHeight);
    return b;
}

bool InFlow(const VisualElement& c) {
    return c.ResolvedStyle().Display != DisplayMode::None &&
           c.ResolvedStyle().Position != PositionMode::Absolute;
}

// The content size of an axis under a mode, clamped by the element's own limits.
float FitAxis(float content, float given, SizeMode mode, float lo, float hi) {
    if (mode == SizeMode::Exactly)
        return given;
    float v = Clamp(content, lo, hi);
    if (mode == SizeMode::AtMost)
        v = std::min(v, std::max(given, lo));
    return v;
}

// Inner constraint for content: what is left of the given size after padding, capped by the maximum.
void InnerConstraint(float given, SizeMode mode, float pad, float maxSize, float& inner,
                     SizeMode& innerMode) {
    if (mode == SizeMode::Exactly) {
        inner = std::max(0.0f, given - pad);
        innerMode = SizeMode::Exactly;
    } else if (mode == SizeMode::AtMost) {
        inner = std::max(0.0f, std::min(given, maxSize) - pad);
        innerMode = SizeMode::AtMost;
    } else if (maxSize < Inf) {
        inner = std::max(0.0f, maxSize - pad);
        innerMode = SizeMode::AtMost;
    } else {
        inner = NaN;
        innerMode = SizeMode::Undefined;
    }
}

struct Item {
    VisualElement* Element;
    Box Metrics;
    float Base = 0;  // flex base size
    float Hyp = 0;   // hypothetical main size
    float Main = 0;  // final main size
    float Cross = 0; // final cross size
    float MinMain = 0, MaxMain = Inf, MinCross = 0, MaxCross = Inf;
    float MarginMainStart = 0, MarginMainEnd = 0, MarginCrossStart = 0, MarginCrossEnd = 0;
    float CrossStyle = NaN; // the specified cross size, when definite
    Align Alignment = Align::Stretch;
    bool Frozen = false;

    float OuterMain() const { return Main + MarginMainStart + MarginMainEnd; }
    float OuterHyp() const { return Hyp + MarginMainStart + MarginMainEnd; }
    float OuterCross() const { return Cross + MarginCrossStart + MarginCrossEnd; }
};

struct Line {
    std::size_t Begin = 0, End = 0;
    float Cross = 0;
    float Offset = 0;
};

void ResolveFlexibleLengths(std::vector<Item>& items, const Line& line, float innerMain) {
    float hypSum = 0;
    for (std::size_t i = line.Begin; i < line.End; ++i)
        hypSum += items[i].OuterHyp();
    float free = innerMain - hypSum;
    bool growing = free > 0;
    for (std::size_t i = line.Begin; i < line.End; ++i) {
        Item& it = items[i];
        it.Main = it.Hyp;
        float factor =
            growing ? it.Element->ResolvedStyle().FlexGrow : it.Element->ResolvedStyle().FlexShrink;
        it.Frozen =
            free == 0 || factor == 0 || (growing && it.Base > it.Hyp) || (!growing && it.Base < it.Hyp);
    }
    if (free == 0)
        return;
    for (std::size_t round = 0; round <= line.End - line.Begin; ++round) {
        float used = 0, factors = 0;
        bool anyOpen = false;
        for (std::size_t i = line.Begin; i < line.End; ++i) {
            const Item& it = items[i];
            const ComputedStyle& s = it.Element->ResolvedStyle();
            used += (it.Frozen ? it.Main : it.Base) + it.MarginMainStart + it.MarginMainEnd;
            if (!it.Frozen) {
                anyOpen = true;
                factors += growing ? s.FlexGrow : s.FlexShrink * it.Base;
            }
        }
        if (!anyOpen)
            break;
        float remaining = innerMain - used;
        float violation = 0;
        for (std::size_t i = line.Begin; i < line.End; ++i) {
            Item& it = items[i];
            if (it.Frozen)
                continue;
            const ComputedStyle& s = it.Element->ResolvedStyle();
            float share = factors > 0 ? (growing ? s.FlexGrow : s.FlexShrink * it.Base) / factors : 0;
            float target = it.Base + remaining * share;
            float clamped = Clamp(target, it.MinMain, it.MaxMain);
            violation += clamped - target;
            it.Main = clamped;
        }
        for (std::size_t i = line.Begin; i < line.End; ++i) {
            Item& it = items[i];
            if (it.Frozen)
                continue;
            // Items held by their limits freeze; the others share what is left in the next round.
            if (violation == 0 || (violation > 0 && it.Main <= it.MinMain) ||
                (violation < 0 && it.Main >= it.MaxMain))
                it.Frozen = true;
        }
        if (violation == 0)
            break;
    }
}

} // namespace

int FlexLayout::Run(VisualElement& root, Size size) {
    _laidOut = 0;
    Compute(root, size.Width, SizeMode::Exactly, size.Height, SizeMode::Exactly, size.Width, size.Height,
            true);
    root._layout = {0, 0, size.Width, size.Height};
    return _laidOut;
}

Size FlexLayout::Compute(VisualElement& e, float width, SizeMode widthMode, float height, SizeMode heightMode,
                         float ownerWidth, float ownerHeight, bool perform) {
    LayoutCache& cache = e._layoutCache;
    LayoutCache::Entry key{width, height, widthMode, heightMode, ownerWidth, ownerHeight, {}};
    if (cache.HasLayout && cache.Layout.SameInput(key))
        return cache.Layout.Result;
    if (!perform)
        for (std::uint8_t i = 0; i < cache.MeasureCount; ++i)
            if (cache.Measures[i].SameInput(key))
                return cache.Measures[i].Result;

    Size result = ComputeUncached(e, width, widthMode, height, heightMode, ownerWidth, ownerHeight, perform);
    key.Result = result;
    if (perform) {
        cache.Layout = key;
        cache.HasLayout = true;
        e._layoutDirty = false;
        ++_laidOut;
        e.AfterLayout();
    } else {
        cache.Measures[cache.NextMeasure] = key;
        cache.NextMeasure = static_cast<std::uint8_t>((cache.NextMeasure + 1) % cache.Measures.size());
        cache.MeasureCount =
            static_cast<std::uint8_t>(std::min<std::size_t>(cache.MeasureCount + 1u, cache.Measures.size()));
    }
    return result;
}

Size FlexLayout::ComputeUncached(VisualElement& e, float width, SizeMode widthMode, float height,
                                 SizeMode heightMode, float ownerWidth, float ownerHeight, bool perform) {
    if (e._scrollAxes != 0)
        return ComputeViewport(e, width, widthMode, height, heightMode, ownerWidth, ownerHeight, perform);
    if (e.HasIntrinsicContent() &&
        std::none_of(e._children.begin(), e._children.end(), [](auto& c) { return InFlow(*c); }))
        return ComputeText(e, width, widthMode, height, heightMode, ownerWidth, ownerHeight, perform);
    return ComputeFlex(e, width, widthMode, height, heightMode, ownerWidth, ownerHeight, perform);
}

Size FlexLayout::ComputeText(VisualElement& e, float width, SizeMode widthMode, float height,
                             SizeMode heightMode, float ownerWidth, float ownerHeight, bool perform) {
    Box b = ResolveBox(e._computed, ownerWidth, ownerHeight);
    float innerW, innerH;
    SizeMode innerWMode, innerHMode;
    InnerConstraint(width, widthMode, b.PadWidth(), b.MaxWidth, innerW, innerWMode);
    InnerConstraint(height, heightMode, b.PadHeight(), b.MaxHeight, innerH, innerHMode);
    float w = width;
    if (widthMode != SizeMode::Exactly) {
        Size content = e.MeasureContent(innerW, innerWMode, innerH, innerHMode);
        w = FitAxis(content.Width + b.PadWidth(), width, widthMode, b.MinWidth, b.MaxWidth);
    }
    float contentW = std::max(0.0f, w - b.PadWidth());
    Size content = e.MeasureContent(contentW, SizeMode::Exactly, innerH, innerHMode);
    float h = FitAxis(content.Height + b.PadHeight(), height, heightMode, b.MinHeight, b.MaxHeight);
    if (perform)
        LayoutAbsolute(e, {w, h}, ownerWidth, ownerHeight);
    return {w, h};
}

Size FlexLayout::ComputeViewport(VisualElement& e, float width, SizeMode widthMode, float height,
                                 SizeMode heightMode, float ownerWidth, float ownerHeight, bool perform) {
    Box b = ResolveBox(e._computed, ownerWidth, ownerHeight);
    bool scrollY = (e._scrollAxes & 1) != 0, scrollX = (e._scrollAxes & 2) != 0;
    float innerW, innerH;
    SizeMode innerWMode, innerHMode;
    InnerConstraint(width, widthMode, b.PadWidth(), b.MaxWidth, innerW, innerWMode);
    InnerConstraint(height, heightMode, b.PadHeight(), b.MaxHeight, innerH, innerHMode);

    VisualElement* content = nullptr;
    for (auto& c : e._children)
        if (InFlow(*c)) {
            content = c.get();
            break;
        }
    Size natural;
    float childOwnerW = innerWMode == SizeMode::Exactly ? innerW : NaN;
    float childOwnerH = innerHMode == SizeMode::Exactly ? innerH : NaN;
    if (content) {
        // Along a scrolled axis the content takes its natural size.
        natural = Compute(*content, scrollX ? NaN : innerW, scrollX ? SizeMode::Undefined : innerWMode,
                          scrollY ? NaN : innerH, scrollY ? SizeMode::Undefined : innerHMode, childOwnerW,
                          childOwnerH, false);
    }
    float w = FitAxis(natural.Width + b.PadWidth(), width, widthMode, b.MinWidth, b.MaxWidth);
    float h = FitAxis(natural.Height + b.PadHeight(), height, heightMode, b.MinHeight, b.MaxHeight);
    if (perform) {
        float viewW = std::max(0.0f, w - b.PadWidth()), viewH = std::max(0.0f, h - b.PadHeight());
        if (content) {
            float cw = scrollX ? std::max(natural.Width, viewW) : viewW;
            float ch = scrollY ? std::max(natural.Height, viewH) : viewH;
            Compute(*content, cw, SizeMode::Exactly, ch, SizeMode::Exactly, viewW, viewH, true);
            content->_layout = {b.PadLeft, b.PadTop, cw, ch};
        }
        for (auto& c : e._children)
            if (c.get() != content && c->_computed.Display == DisplayMode::None)
                c->_layout = {c->_layout.X, c->_layout.Y, 0, 0};
        LayoutAbsolute(e, {w, h}, ownerWidth, ownerHeight);
    }
    return {w, h};
}

Size FlexLayout::ComputeFlex(VisualElement& e, float width, SizeMode widthMode, float height,
                             SizeMode heightMode, float ownerWidth, float ownerHeight, bool perform) {
    const ComputedStyle& s = e._computed;
    Box b = ResolveBox(s, ownerWidth, ownerHeight);
    bool row = s.FlexDirection == Direction::Row || s.FlexDirection == Direction::RowReverse;
    bool reverse = s.FlexDirection == Direction::RowReverse || s.FlexDirection == Direction::ColumnReverse;

    float innerW, innerH;
    SizeMode innerWMode, innerHMode;
    InnerConstraint(width, widthMode, b.PadWidth(), b.MaxWidth, innerW, innerWMode);
    InnerConstraint(height, heightMode, b.PadHeight(), b.MaxHeight, innerH, innerHMode);
    float innerMain = row ? innerW : innerH, innerCross = row ? innerH : innerW;
    SizeMode mainMode = row ? innerWMode : innerHMode, crossMode = row ? innerHMode : innerWMode;
    // Percentages resolve against definite sizes only.
    float childOwnerW = innerWMode == SizeMode::Exactly ? innerW : NaN;
    float childOwnerH = innerHMode == SizeMode::Exactly ? innerH : NaN;
    float childOwnerMain = row ? childOwnerW : childOwnerH, childOwnerCross = row ? childOwnerH : childOwnerW;

    auto measure = [&](VisualElement& c, float main, SizeMode mm, float cross, SizeMode cm) {
        return row ? Compute(c, main, mm, cross, cm, childOwnerW, childOwnerH, false)
                   : Compute(c, cross, cm, main, mm, childOwnerW, childOwnerH, false);
    };

    std::vector<Item> items;
    items.reserve(e._children.size());
    for (auto& child : e._children) {
        VisualElement& c = *child;
        if (!InFlow(c))
            continue;
        const ComputedStyle& cs = c._computed;
        Item it{&c, ResolveBox(cs, childOwnerW, childOwnerH)};
        const Box& m = it.Metrics;
        it.MarginMainStart = row ? m.MarginLeft : m.MarginTop;
        it.MarginMainEnd = row ? m.MarginRight : m.MarginBottom;
        it.MarginCrossStart = row ? m.MarginTop : m.MarginLeft;
        it.MarginCrossEnd = row ? m.MarginBottom : m.MarginRight;
        it.MinMain = row ? m.MinWidth : m.MinHeight;
        it.MaxMain = row ? m.MaxWidth : m.MaxHeight;
        it.MinCross = row ? m.MinHeight : m.MinWidth;
        it.MaxCross = row ? m.MaxHeight : m.MaxWidth;
        it.Alignment = cs.AlignSelf == Align::Auto ? s.AlignItems : cs.AlignSelf;
        it.CrossStyle = Res(row ? cs.Height : cs.Width, childOwnerCross);
        float crossMargins = it.MarginCrossStart + it.MarginCrossEnd;

        float base = NaN;
        if (!cs.FlexBasis.IsAuto())
            base = Res(cs.FlexBasis, childOwnerMain);
        if (!Known(base))
            base = Res(row ? cs.Width : cs.Height, childOwnerMain);
        if (!Known(base)) {
            float cross = NaN;
            SizeMode cm = SizeMode::Undefined;
            if (Known(it.CrossStyle)) {
                cross = it.CrossStyle;
                cm = SizeMode::Exactly;
            } else if (Known(innerCross)) {
                cross = std::max(0.0f, innerCross - crossMargins);
                cm = (it.Alignment == Align::Stretch && crossMode == SizeMode::Exactly) ? SizeMode::Exactly
                                                                                        : SizeMode::AtMost;
            }
            Size measured = measure(c, NaN, SizeMode::Undefined, cross, cm);
            base = row ? measured.Width : measured.Height;
        }
        it.Base = base;
        it.Hyp = Clamp(base, it.MinMain, it.MaxMain);
        items.push_back(it);
    }

    // Lines.
    bool wrap = s.FlexWrap == WrapMode::Wrap && Known(innerMain);
    std::vector<Line> lines;
    {
        Line line;
        float sum = 0;
        for (std::size_t i = 0; i < items.size(); ++i) {
            float outer = items[i].OuterHyp();
            if (wrap && i > line.Begin && sum + outer > innerMain + 0.01f) {
                line.End = i;
                lines.push_back(line);
                line = Line{i, i};
                sum = 0;
            }
            sum += outer;
        }
        line.End = items.size();
        lines.push_back(line);
    }

    // Main size of the container.
    float minMain = (row ? b.MinWidth : b.MinHeight) - (row ? b.PadWidth() : b.PadHeight());
    float maxMain = (row ? b.MaxWidth : b.MaxHeight) - (row ? b.PadWidth() : b.PadHeight());
    float containerMain;
    if (mainMode == SizeMode::Exactly) {
        containerMain = innerMain;
    } else {
        float content = 0;
        for (const Line& line : lines) {
            float sum = 0;
            for (std::size_t i = line.Begin; i < line.End; ++i)
                sum += items[i].OuterHyp();
            content = std::max(content, sum);
        }
        containerMain = Clamp(content, std::max(0.0f, minMain), maxMain);
        if (mainMode == SizeMode::AtMost)
            containerMain = std::min(containerMain, innerMain);
    }
    for (const Line& line : lines)
        ResolveFlexibleLengths(items, line, containerMain);

    // Cross sizes.
    bool singleLine = lines.size() == 1 && s.FlexWrap == WrapMode::NoWrap;
    for (Item& it : items) {
        float crossMargins = it.MarginCrossStart + it.MarginCrossEnd;
        if (Known(it.CrossStyle)) {
            it.Cross = Clamp(it.CrossStyle, it.MinCross, it.MaxCross);
        } else if (it.Alignment == Align::Stretch && singleLine && crossMode == SizeMode::Exactly) {
            it.Cross = Clamp(innerCross - crossMargins, it.MinCross, it.MaxCross);
        } else {
            float cross = Known(innerCross) ? std::max(0.0f, innerCross - crossMargins) : NaN;
            SizeMode cm = Known(innerCross) ? SizeMode::AtMost : SizeMode::Undefined;
            Size measured = measure(*it.Element, it.Main, SizeMode::Exactly, cross, cm);
            it.Cross = Clamp(row ? measured.Height : measured.Width, it.MinCross, it.MaxCross);
        }
    }
    float crossSum = 0;
    for (Line& line : lines) {
        line.Cross = 0;
        for (std::size_t i = line.Begin; i < line.End; ++i)
            line.Cross = std::max(line.Cross, items[i].OuterCross());
        crossSum += line.Cross;
    }
    float minCross = (row ? b.MinHeight : b.MinWidth) - (row ? b.PadHeight() : b.PadWidth());
    float maxCross = (row ? b.MaxHeight : b.MaxWidth) - (row ? b.PadHeight() : b.PadWidth());
    float containerCross;
    if (crossMode == SizeMode::Exactly) {
        containerCross = innerCross;
    } else {
        containerCross = Clamp(crossSum, std::max(0.0f, minCross), maxCross);
        if (crossMode == SizeMode::AtMost)
            containerCross = std::min(containerCross, innerCross);
    }
    if (singleLine)
        lines[0].Cross = containerCross;

    float w = (row ? containerMain : containerCross) + b.PadWidth();
    float h = (row ? containerCross : containerMain) + b.PadHeight();
    if (!perform)
        return {w, h};

    // Lines along the cross axis (align-content).
    {
        float free = containerCross - crossSum;
        float offset = 0, gap = 0, extra = 0;
        std::size_t n = lines.size();
        if (!singleLine) {
            switch (s.AlignContent) {
            case Align::Center:
                offset = free / 2;
                break;
            case Align::FlexEnd:
                offset = free;
                break;
            case Align::SpaceBetween:
                gap = n > 1 && free > 0 ? free / static_cast<float>(n - 1) : 0;
                break;
            case Align::Stretch:
                extra = free > 0 ? free / static_cast<float>(n) : 0;
                break;
            default:
                break;
            }
        }
        for (Line& line : lines) {
            line.Offset = offset;
            line.Cross += extra;
            offset += line.Cross + gap;
        }
    }

    for (const Line& line : lines) {
        float used = 0;
        std::size_t n = line.End - line.Begin;
        for (std::size_t i = line.Begin; i < line.End; ++i)
            used += items[i].OuterMain();
        float free = containerMain - used;
        float pos = 0, gap = 0;
        switch (s.JustifyContent) {
        case Justify::Center:
            pos = free / 2;
            break;
        case Justify::FlexEnd:
            pos = free;
            break;
        case Justify::SpaceBetween:
            gap = free > 0 && n > 1 ? free / static_cast<float>(n - 1) : 0;
            break;
        case Justify::SpaceAround:
            gap = free > 0 ? free / static_cast<float>(n) : 0;
            pos = gap / 2;
            break;
        case Justify::SpaceEvenly:
            gap = free > 0 ? free / static_cast<float>(n + 1) : 0;
            pos = gap;
            break;
        default:
            break;
        }
        for (std::size_t i = line.Begin; i < line.End; ++i) {
            Item& it = items[i];
            if (it.Alignment == Align::Stretch && !Known(it.CrossStyle))
                it.Cross =
                    Clamp(line.Cross - it.MarginCrossStart - it.MarginCrossEnd, it.MinCross, it.MaxCross);
            float mainPos = pos + it.MarginMainStart;
            pos += it.OuterMain() + gap;
            if (reverse)
                mainPos = containerMain - mainPos - it.Main;
            float crossPos = line.Offset + it.MarginCrossStart;
            float room = line.Cross - it.OuterCross();
            if (it.Alignment == Align::Center)
                crossPos += room / 2;
            else if (it.Alignment == Align::FlexEnd)
                crossPos += room;
            float x = (row ? mainPos : crossPos) + b.PadLeft;
            float y = (row ? crossPos : mainPos) + b.PadTop;
            float cw = row ? it.Main : it.Cross, ch = row ? it.Cross : it.Main;
            // Relative offsets move the box without affecting its siblings.
            const ComputedStyle& cs = it.Element->_computed;
            float left = Res(cs.Left, childOwnerW), right = Res(cs.Right, childOwnerW);
            float top = Res(cs.Top, childOwnerH), bottom = Res(cs.Bottom, childOwnerH);
            x += Known(left) ? left : Known(right) ? -right : 0;
            y += Known(top) ? top : Known(bottom) ? -bottom : 0;
            Compute(*it.Element, cw, SizeMode::Exactly, ch, SizeMode::Exactly, childOwnerW, childOwnerH,
                    true);
            it.Element->_layout = {x, y, cw, ch};
        }
    }
    for (auto& child : e._children)
        if (child->_computed.Display == DisplayMode::None)
            child->_layout = {child->_layout.X, child->_layout.Y, 0, 0};
    LayoutAbsolute(e, {w, h}, ownerWidth, ownerHeight);
    return {w, h};
}

void FlexLayout::LayoutAbsolute(VisualElement& e, Size size, float ownerWidth, float ownerHeight) {
    const ComputedStyle& s = e._computed;
    Box parent = ResolveBox(s, ownerWidth, ownerHeight);
    // Offsets place a box in the padding box; an axis without offsets follows the parent's alignment,
    // as a lone flex item would, within the content box.
    float cbX = s.BorderLeftWidth, cbY = s.BorderTopWidth;
    float cbW = std::max(0.0f, size.Width - s.BorderLeftWidth - s.BorderRightWidth);
    float cbH = std::max(0.0f, size.Height - s.BorderTopWidth - s.BorderBottomWidth);
    float contentX = parent.PadLeft, contentY = parent.PadTop;
    float contentW = std::max(0.0f, size.Width - parent.PadWidth());
    float contentH = std::max(0.0f, size.Height - parent.PadHeight());
    bool row = s.FlexDirection == Direction::Row || s.FlexDirection == Direction::RowReverse;
    auto place = [](float start, float room, float extent, float marginStart, float marginEnd, int where) {
        if (where == 1)
            return start + marginStart + (room - extent - marginStart - marginEnd) / 2;
        if (where == 2)
            return start + room - extent - marginEnd;
        return start + marginStart;
    };
    auto fromJustify = [](Justify j) { return j == Justify::Center ? 1 : j == Justify::FlexEnd ? 2 : 0; };
    auto fromAlign = [](Align a) { return a == Align::Center ? 1 : a == Align::FlexEnd ? 2 : 0; };
    for (auto& child : e._children) {
        VisualElement& c = *child;
        const ComputedStyle& cs = c._computed;
        if (cs.Display == DisplayMode::None || cs.Position != PositionMode::Absolute)
            continue;
        Box m = ResolveBox(cs, cbW, cbH);
        float left = Res(cs.Left, cbW), right = Res(cs.Right, cbW);
        float top = Res(cs.Top, cbH), bottom = Res(cs.Bottom, cbH);
        float w = Res(cs.Width, cbW), h = Res(cs.Height, cbH);
        if (!Known(w) && Known(left) && Known(right))
            w = std::max(0.0f, cbW - left - right - m.MarginLeft - m.MarginRight);
        if (!Known(h) && Known(top) && Known(bottom))
            h = std::max(0.0f, cbH - top - bottom - m.MarginTop - m.MarginBottom);
        if (Known(w))
            w = Clamp(w, m.MinWidth, m.MaxWidth);
        if (Known(h))
            h = Clamp(h, m.MinHeight, m.MaxHeight);
        if (!Known(w) || !Known(h)) {
            Size measured = Compute(c, Known(w) ? w : cbW, Known(w) ? SizeMode::Exactly : SizeMode::AtMost,
                                    Known(h) ? h : NaN, Known(h) ? SizeMode::Exactly : SizeMode::Undefined,
                                    cbW, cbH, false);
            if (!Known(w))
                w = measured.Width;
            if (!Known(h))
                h = measured.Height;
        }
        Align self = cs.AlignSelf == Align::Auto ? s.AlignItems : cs.AlignSelf;
        int alignX = row ? fromJustify(s.JustifyContent) : fromAlign(self);
        int alignY = row ? fromAlign(self) : fromJustify(s.JustifyContent);
        float x = Known(left)    ? cbX + left + m.MarginLeft
                  : Known(right) ? cbX + cbW - right - m.MarginRight - w
                                 : place(contentX, contentW, w, m.MarginLeft, m.MarginRight, alignX);
        float y = Known(top)      ? cbY + top + m.MarginTop
                  : Known(bottom) ? cbY + cbH - bottom - m.MarginBottom - h
                                  : place(contentY, contentH, h, m.MarginTop, m.MarginBottom, alignY);
        Compute(c, w, SizeMode::Exactly, h, SizeMode::Exactly, cbW, cbH, true);
        c._layout = {x, y, w, h};
    }
}

} // namespace Engine::UI
