/*
 * Lays out a tree of elements by flexbox rules, starting from a fixed root size and recursing
 * through one cached entry point that either measures an element or also places its children. A
 * container first measures its children, breaks them into lines, settles main sizes, then cross
 * sizes, and places children only when asked to perform. Viewports, elements with content of their
 * own and absolutely positioned children take separate paths that end in the same calls: compute
 * at an exact size, then store the box. Sizes are border boxes unless called inner or content, and
 * NaN stands for a size that is not known.
 */
#include "Engine/UI/Layout/FlexLayout.h"

#include "Engine/UI/Elements/LayoutAccess.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace Engine::UI {

namespace {

// Stands for "no maximum"; InnerAxis compares against it to tell whether a limit exists at all.
constexpr float Inf = std::numeric_limits<float>::infinity();
// NaN compares unequal to everything, itself included, so an unknown size has to be tested with
// Known and never with ==.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

bool Known(float v) {
    return !std::isnan(v);
}
float OrZero(float v) {
    return Known(v) ? v : 0;
}
// May return NaN, for instance for a percentage of an unknown base. Callers that need a plain
// number go through OrZero, ResMin or ResMax, or test the result with Known.
float Res(const Length& l, float base) {
    return l.Resolve(base);
}
// An unresolved minimum becomes 0 and, in ResMax, an unresolved maximum becomes Inf, so that
// neither limits anything when passed to Clamp.
float ResMin(const Length& l, float base) {
    return OrZero(l.Resolve(base));
}
float ResMax(const Length& l, float base) {
    float v = l.Resolve(base);
    return Known(v) ? v : Inf;
}
// The lower limit wins when the two conflict: Clamp(50, 80, 60) is 80. An unknown v comes out as
// lo, because comparisons with NaN are false, so callers test Known first where the difference
// matters.
float Clamp(float v, float lo, float hi) {
    return std::max(lo, std::min(v, hi));
}

// Padding, border and margins of one element, resolved against its owner's width.
struct Box {
    // Padding and border added together, so the content of a box starts at (PadLeft, PadTop) from
    // its border edge.
    float PadLeft, PadTop, PadRight, PadBottom;
    float MarginLeft, MarginTop, MarginRight, MarginBottom;
    // Limits of the border box, not of the content. ResolveBox keeps padding <= minimum <= maximum
    // on both axes; a maximum is Inf when none is set.
    float MinWidth, MaxWidth, MinHeight, MaxHeight;

    float PadWidth() const { return PadLeft + PadRight; }
    float PadHeight() const { return PadTop + PadBottom; }
};

// Top and bottom paddings and margins resolve against the owner's width too: a top padding of 10%
// in an owner 200 wide and 50 high is 20. The owner's height serves only the height limits.
// Lengths that cannot be resolved count as 0.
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
    // Raising the maximum to the minimum makes the minimum win: a minimum of 120 with a maximum of
    // 100 gives 120 for both.
    b.MaxWidth = std::max(ResMax(s.MaxWidth, ownerWidth), b.MinWidth);
    b.MinHeight = std::max(ResMin(s.MinHeight, ownerHeight), b.PadHeight());
    b.MaxHeight = std::max(ResMax(s.MaxHeight, ownerHeight), b.MinHeight);
    return b;
}

// Decides who takes part in sizing and lines. Absolute children are left to LayoutAbsolute after
// the parent's size is settled, and children with Display None get an empty box.
bool InFlow(const VisualElement& c) {
    return c.ResolvedStyle().Display != DisplayMode::None &&
           c.ResolvedStyle().Position != PositionMode::Absolute;
}

bool IsRow(const ComputedStyle& s) {
    return s.FlexDirection == Direction::Row || s.FlexDirection == Direction::RowReverse;
}

// The content size of an axis under a mode, clamped by the element's own limits.
float FitAxis(float content, float given, SizeMode mode, float lo, float hi) {
    // An exact size is taken as it is, even beyond the element's own limits. The flex and absolute
    // steps clamp a size before they hand it down.
    if (mode == SizeMode::Exactly)
        return given;
    float v = Clamp(content, lo, hi);
    // The offered space caps the size but never pushes it below the minimum: content 300, offered
    // 200 and minimum 250 give 250.
    if (mode == SizeMode::AtMost)
        v = std::min(v, std::max(given, lo));
    return v;
}

// One axis of the content's constraint: what is left of the given size after padding, capped by the
// maximum.
void InnerAxis(float given, SizeMode mode, float pad, float maxSize, float& inner, SizeMode& innerMode) {
    if (mode == SizeMode::Exactly) {
        inner = std::max(0.0f, given - pad);
        innerMode = SizeMode::Exactly;
    } else if (mode == SizeMode::AtMost) {
        // The tighter of offer and maximum counts, before padding is taken off: 200 offered,
        // maximum 150 and padding 20 leave 130. The floor of 0 covers padding larger than the
        // space.
        inner = std::max(0.0f, std::min(given, maxSize) - pad);
        innerMode = SizeMode::AtMost;
    } else if (maxSize < Inf) {
        // With no offer, a maximum still bounds the content, so that text wraps at it instead of
        // being measured on one long line.
        inner = std::max(0.0f, maxSize - pad);
        innerMode = SizeMode::AtMost;
    } else {
        inner = NaN;
        innerMode = SizeMode::Undefined;
    }
}

// The constraint of an element's content; its owner sizes are what the children's percentages resolve
// against (definite sizes only).
Constraints Inner(const Constraints& c, const Box& b) {
    Constraints in;
    InnerAxis(c.Width, c.WidthMode, b.PadWidth(), b.MaxWidth, in.Width, in.WidthMode);
    InnerAxis(c.Height, c.HeightMode, b.PadHeight(), b.MaxHeight, in.Height, in.HeightMode);
    // An AtMost size is only a bound; the real size still depends on the children. A child's
    // percentage of it would be circular, so the owner size is left unknown.
    in.OwnerWidth = in.WidthMode == SizeMode::Exactly ? in.Width : NaN;
    in.OwnerHeight = in.HeightMode == SizeMode::Exactly ? in.Height : NaN;
    return in;
}

Constraints Exactly(Size size, float ownerWidth, float ownerHeight) {
    return {size.Width, size.Height, SizeMode::Exactly, SizeMode::Exactly, ownerWidth, ownerHeight};
}

// One in-flow child during a single flex computation. Sizes and limits run along the container's
// main and cross axes, so Main is a width in a row and a height in a column. The element is only
// pointed at, not owned.
struct Item {
    VisualElement* Element;
    Box Metrics;
    // May lie outside the limits, while Hyp is the same size clamped. ResolveFlexibleLengths
    // compares the two to see which items their limits already hold.
    float Base = 0;  // flex base size
    float Hyp = 0;   // hypothetical main size
    float Main = 0;  // final main size
    float Cross = 0; // final cross size
    float MinMain = 0, MaxMain = Inf, MinCross = 0, MaxCross = Inf;
    float MarginMainStart = 0, MarginMainEnd = 0, MarginCrossStart = 0, MarginCrossEnd = 0;
    // Stays NaN for an automatic size; an item with Stretch alignment is stretched only in that
    // case.
    float CrossStyle = NaN; // the specified cross size, when definite
    Align Alignment = Align::Stretch;
    // Set once Main is settled for the line; a frozen item no longer takes part in sharing out
    // space.
    bool Frozen = false;
    bool BaseGiven = false; // the flex basis or main size is given, not measured from the content

    float OuterMain() const { return Main + MarginMainStart + MarginMainEnd; }
    float OuterHyp() const { return Hyp + MarginMainStart + MarginMainEnd; }
    float OuterCross() const { return Cross + MarginCrossStart + MarginCrossEnd; }
};

// A half-open range [Begin, End) of indices into the items. Cross is the line's outer size across
// the main axis and Offset its distance from the start of the content box.
struct Line {
    std::size_t Begin = 0, End = 0;
    float Cross = 0;
    float Offset = 0;
};

// Grows or shrinks a line's items to fill innerMain, in rounds. Take innerMain 300 and two items
// of base 100 and grow 1, the first with maximum 120. Round one offers 150 to each; the first is
// cut to 120 and freezes. Round two has 300 - 120 - 100 = 80 left, so the second becomes 180. Hyp
// must already include the automatic minimums.
void ResolveFlexibleLengths(std::vector<Item>& items, const Line& line, float innerMain) {
    float hypSum = 0;
    for (std::size_t i = line.Begin; i < line.End; ++i)
        hypSum += items[i].OuterHyp();
    float free = innerMain - hypSum;
    bool growing = free > 0;
    for (std::size_t i = line.Begin; i < line.End; ++i) {
        Item& it = items[i];
        it.Main = it.Hyp;
        // The direction is chosen once from the hypothetical sizes and kept for all rounds. An
        // item freezes at Hyp at once if it has no factor, or if its limit already works against
        // the direction: one cut by its maximum cannot grow, one raised by its minimum cannot
        // shrink.
        float factor =
            growing ? it.Element->ResolvedStyle().FlexGrow : it.Element->ResolvedStyle().FlexShrink;
        it.Frozen =
            free == 0 || factor == 0 || (growing && it.Base > it.Hyp) || (!growing && it.Base < it.Hyp);
    }
    if (free == 0)
        return;
    // A round that does not end the loop has a non-zero violation, so at least one item sits on
    // the limit that caused it and freezes. One round per item, plus one to notice that none is
    // open, is therefore enough.
    for (std::size_t round = 0; round <= line.End - line.Begin; ++round) {
        float used = 0, factors = 0;
        bool anyOpen = false;
        for (std::size_t i = line.Begin; i < line.End; ++i) {
            const Item& it = items[i];
            const ComputedStyle& s = it.Element->ResolvedStyle();
            // Open items count with their base, not with the size from the last round, because
            // each round shares out the space afresh.
            used += (it.Frozen ? it.Main : it.Base) + it.MarginMainStart + it.MarginMainEnd;
            if (!it.Frozen) {
                anyOpen = true;
                // Shrinking is weighted by base size, so larger items give up more. Bases 300 and
                // 100 with shrink 1 in a line of 300 lose 75 and 25, ending at 225 and 75.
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
            // When shrinking, open items whose bases are all 0 add up to factors 0; a share of 0
            // avoids dividing by it.
            float share = factors > 0 ? (growing ? s.FlexGrow : s.FlexShrink * it.Base) / factors : 0;
            float target = it.Base + remaining * share;
            float clamped = Clamp(target, it.MinMain, it.MaxMain);
            // The sign tells which limits dominated. If positive, minimums added more than
            // maximums cut, so only items at their minimum freeze now, and those at their maximum
            // may still end up smaller once less space is left.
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

// How free space along an axis is shared out: justify-content for the items of a line, align-content
// for the lines of a container.
enum class Spread : std::uint8_t { Start, Center, End, SpaceBetween, SpaceAround, SpaceEvenly, Stretch };

// Values without a case pack from the start; the overload for Align does the same, Auto included.
Spread SpreadOf(Justify j) {
    switch (j) {
    case Justify::Center:
        return Spread::Center;
    case Justify::FlexEnd:
        return Spread::End;
    case Justify::SpaceBetween:
        return Spread::SpaceBetween;
    case Justify::SpaceAround:
        return Spread::SpaceAround;
    case Justify::SpaceEvenly:
        return Spread::SpaceEvenly;
    default:
        return Spread::Start;
    }
}

Spread SpreadOf(Align a) {
    switch (a) {
    case Align::Center:
        return Spread::Center;
    case Align::FlexEnd:
        return Spread::End;
    case Align::SpaceBetween:
        return Spread::SpaceBetween;
    case Align::Stretch:
        return Spread::Stretch;
    default:
        return Spread::Start;
    }
}

// Where the first of n boxes starts, the gap between boxes and what each grows by. Negative free space
// moves centred and end-aligned boxes back; it never makes gaps or growth negative.
struct Spacing {
    float Offset = 0, Gap = 0, Extra = 0;
};

// With 60 free and three boxes, SpaceBetween gives gaps of 30, SpaceAround gaps of 20 after an
// offset of 10, SpaceEvenly gaps and offset of 15, and Stretch adds 20 to each box. With -40 free,
// Center starts at -20, so the boxes overflow both ends equally.
Spacing SpreadFreeSpace(Spread spread, float free, std::size_t n) {
    Spacing s;
    float count = static_cast<float>(n);
    switch (spread) {
    case Spread::Center:
        s.Offset = free / 2;
        break;
    case Spread::End:
        s.Offset = free;
        break;
    case Spread::SpaceBetween:
        // A lone box stays at the start; without the test on n the division would be by 0.
        s.Gap = free > 0 && n > 1 ? free / (count - 1) : 0;
        break;
    case Spread::SpaceAround:
        s.Gap = free > 0 ? free / count : 0;
        s.Offset = s.Gap / 2;
        break;
    case Spread::SpaceEvenly:
        s.Gap = free > 0 ? free / (count + 1) : 0;
        s.Offset = s.Gap;
        break;
    case Spread::Stretch:
        s.Extra = free > 0 ? free / count : 0;
        break;
    case Spread::Start:
        break;
    }
    return s;
}

// Breaks the items into lines (one unless the container wraps and its main size is known).
void BreakLines(const std::vector<Item>& items, bool wrap, float innerMain, std::vector<Line>& lines) {
    // The last line is pushed after the loop, so there is one line even for no items. MeasureCross
    // relies on this when it writes to Lines[0].
    Line line;
    float sum = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        float outer = items[i].OuterHyp();
        // An item breaks only if its line already holds another, so one wider than the container
        // gets a line of its own and no line is left empty before it. The 0.01 absorbs rounding in
        // the sum. With 100 available, outer sizes 60, 50 and 40 form the ranges [0, 1) and [1,
        // 3).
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

} // namespace

// One flex computation seen from the container: its style, the constraint of its content along the
// main and cross axes, and the items and lines as the steps fill them in.
struct FlexLayout::FlexContainer {
    // Element and Style are references, so this object must not outlive the ComputeFlex call that
    // makes it.
    VisualElement& Element;
    const ComputedStyle& Style;
    // Must stay declared before Content: members are initialized in declaration order, and Content
    // is computed from Metrics.
    Box Metrics;
    Constraints Content; // inside padding and border; its owner sizes are the children's
    bool Row = false, Reverse = false;
    // Space for content along each axis, NaN when that axis has no constraint. The modes below
    // tell whether a known value is exact or only a bound.
    float InnerMain = 0, InnerCross = 0;
    SizeMode MainMode = SizeMode::Undefined, CrossMode = SizeMode::Undefined;
    // Bases for the children's percentages along each axis; NaN unless the container's size on
    // that axis is exact.
    float ChildOwnerMain = 0, ChildOwnerCross = 0;

    std::vector<Item> Items;
    std::vector<Line> Lines;
    bool SingleLine = false;
    float Main = 0, Cross = 0; // the container's content size along each axis
    float CrossSum = 0;        // the lines' cross sizes together

    FlexContainer(VisualElement& e, const ComputedStyle& s, const Constraints& c, float ownerWidth,
                  float ownerHeight)
        : Element(e), Style(s), Metrics(ResolveBox(s, ownerWidth, ownerHeight)), Content(Inner(c, Metrics)) {
        // From here on the steps work with main and cross; width and height come back only in
        // ForChild, in the resulting size and when boxes are placed.
        Row = s.FlexDirection == Direction::Row || s.FlexDirection == Direction::RowReverse;
        Reverse = s.FlexDirection == Direction::RowReverse || s.FlexDirection == Direction::ColumnReverse;
        InnerMain = Row ? Content.Width : Content.Height;
        InnerCross = Row ? Content.Height : Content.Width;
        MainMode = Row ? Content.WidthMode : Content.HeightMode;
        CrossMode = Row ? Content.HeightMode : Content.WidthMode;
        ChildOwnerMain = Row ? Content.OwnerWidth : Content.OwnerHeight;
        ChildOwnerCross = Row ? Content.OwnerHeight : Content.OwnerWidth;
    }

    // A child's constraint from main and cross sizes.
    Constraints ForChild(float main, SizeMode mainMode, float cross, SizeMode crossMode) const {
        return Row ? Constraints{main, cross, mainMode, crossMode, Content.OwnerWidth, Content.OwnerHeight}
                   : Constraints{cross, main, crossMode, mainMode, Content.OwnerWidth, Content.OwnerHeight};
    }
    // A container size along one axis: its content clamped by its limits, within what it was given.
    float FitContent(float content, bool mainAxis) const {
        const Box& b = Metrics;
        // True for the main axis of a row and for the cross axis of a column, the two cases where
        // the axis is the width.
        bool horizontal = mainAxis == Row;
        // The limits belong to the border box but the content comes without padding, so padding is
        // taken off: a minimum width of 100 with 20 of padding lifts content of 50 to 80.
        float lo = (horizontal ? b.MinWidth : b.MinHeight) - (horizontal ? b.PadWidth() : b.PadHeight());
        float hi = (horizontal ? b.MaxWidth : b.MaxHeight) - (horizontal ? b.PadWidth() : b.PadHeight());
        SizeMode mode = mainAxis ? MainMode : CrossMode;
        float given = mainAxis ? InnerMain : InnerCross;
        if (mode == SizeMode::Exactly)
            return given;
        float v = Clamp(content, std::max(0.0f, lo), hi);
        return mode == SizeMode::AtMost ? std::min(v, given) : v;
    }
};

// Returns how many elements were laid out anew. Elements answered from their cache are not
// counted, so an unchanged tree at the same size gives 0.
int FlexLayout::Run(VisualElement& root, Size size) {
    _laidOut = 0;
    Compute(root, Exactly(size, size.Width, size.Height), true);
    LayoutAccess::SetBox(root, {0, 0, size.Width, size.Height});
    return _laidOut;
}

// A finished layout also answers a measurement, since both give the same size. A stored
// measurement never answers a layout, because no child boxes were set for it. The lookup compares
// constraints alone, so an entry that outlives a change of style or content would be returned as
// it stands.
Size FlexLayout::Compute(VisualElement& e, const Constraints& c, bool perform) {
    LayoutCache& cache = LayoutAccess::Cache(e);
    if (cache.HasLayout && cache.Layout.Input.SameAs(c))
        return cache.Layout.Result;
    if (!perform)
        for (std::uint8_t i = 0; i < cache.MeasureCount; ++i)
            if (cache.Measures[i].Input.SameAs(c))
                return cache.Measures[i].Result;

    LayoutCache::Entry entry{c, ComputeUncached(e, c, perform)};
    if (perform) {
        // Stored after the children are laid out. The element's own box is not set yet when Finish
        // runs: the caller calls SetBox once Compute returns.
        cache.Layout = entry;
        cache.HasLayout = true;
        ++_laidOut;
        LayoutAccess::Finish(e);
    } else {
        // The measurements form a ring: when it is full, the oldest is overwritten and the count
        // stays. In an array of four, the fifth result goes to slot 0.
        cache.Measures[cache.NextMeasure] = entry;
        cache.NextMeasure = static_cast<std::uint8_t>((cache.NextMeasure + 1) % cache.Measures.size());
        cache.MeasureCount =
            static_cast<std::uint8_t>(std::min<std::size_t>(cache.MeasureCount + 1u, cache.Measures.size()));
    }
    return entry.Result;
}

Size FlexLayout::ComputeUncached(VisualElement& e, const Constraints& c, bool perform) {
    // The order matters: a scrolling element is a viewport whatever it contains. Own content sets
    // the size only without in-flow children; with them, or with neither, the element is laid out
    // as a flex container.
    if (LayoutAccess::Scrolls(e))
        return ComputeViewport(e, c, perform);
    if (LayoutAccess::HasIntrinsicContent(e) &&
        std::none_of(LayoutAccess::ChildrenOf(e).begin(), LayoutAccess::ChildrenOf(e).end(),
                     [](auto& child) { return InFlow(*child); }))
        return ComputeText(e, c, perform);
    return ComputeFlex(e, c, perform);
}

Size FlexLayout::ComputeText(VisualElement& e, const Constraints& c, bool perform) {
    Box b = ResolveBox(e.ResolvedStyle(), c.OwnerWidth, c.OwnerHeight);
    Constraints in = Inner(c, b);
    float w = c.Width;
    // Content is measured twice when the width is open: first to find the width, then to find the
    // height at that width. Offered at most 150 with padding 20, the content is asked about 130;
    // if it answers 120, the box is 140 wide and its height is measured at 120.
    if (c.WidthMode != SizeMode::Exactly) {
        Size content = LayoutAccess::MeasureContent(e, in.Width, in.WidthMode, in.Height, in.HeightMode);
        w = FitAxis(content.Width + b.PadWidth(), c.Width, c.WidthMode, b.MinWidth, b.MaxWidth);
    }
    float contentW = std::max(0.0f, w - b.PadWidth());
    Size content = LayoutAccess::MeasureContent(e, contentW, SizeMode::Exactly, in.Height, in.HeightMode);
    float h = FitAxis(content.Height + b.PadHeight(), c.Height, c.HeightMode, b.MinHeight, b.MaxHeight);
    if (perform) {
        // Uses the width the height was measured at, so that text breaks into the same lines.
        // Children of this element can still be absolute ones, hence the call after it.
        LayoutAccess::PlaceContent(e, contentW);
        LayoutAbsolute(e, {w, h}, c.OwnerWidth, c.OwnerHeight);
    }
    return {w, h};
}

Size FlexLayout::ComputeViewport(VisualElement& e, const Constraints& c, bool perform) {
    Box b = ResolveBox(e.ResolvedStyle(), c.OwnerWidth, c.OwnerHeight);
    bool scrollY = LayoutAccess::ScrollsVertically(e), scrollX = LayoutAccess::ScrollsHorizontally(e);
    Constraints in = Inner(c, b);

    // The first in-flow child is the content that scrolls.
    VisualElement* content = nullptr;
    for (auto& child : LayoutAccess::ChildrenOf(e))
        if (InFlow(*child)) {
            content = child.get();
            break;
        }
    Size natural;
    if (content) {
        // Along a scrolled axis the content takes its natural size.
        Constraints free = in;
        if (scrollX) {
            free.Width = NaN;
            free.WidthMode = SizeMode::Undefined;
        }
        if (scrollY) {
            free.Height = NaN;
            free.HeightMode = SizeMode::Undefined;
        }
        // Measured even when performing, because the viewport's own size may depend on it and the
        // final content size below starts from it.
        natural = Compute(*content, free, false);
    }
    float w = FitAxis(natural.Width + b.PadWidth(), c.Width, c.WidthMode, b.MinWidth, b.MaxWidth);
    float h = FitAxis(natural.Height + b.PadHeight(), c.Height, c.HeightMode, b.MinHeight, b.MaxHeight);
    if (perform) {
        float viewW = std::max(0.0f, w - b.PadWidth()), viewH = std::max(0.0f, h - b.PadHeight());
        if (content) {
            // Along a scrolled axis the content is at least as large as the view. In a view 300
            // wide, natural widths of 500 and 100 become 500 and 300. On the other axis it takes
            // the size of the view.
            float cw = scrollX ? std::max(natural.Width, viewW) : viewW;
            float ch = scrollY ? std::max(natural.Height, viewH) : viewH;
            // The owner sizes are the view's, so percentages refer to the visible area and not to
            // the scrolled extent.
            Compute(*content, Exactly({cw, ch}, viewW, viewH), true);
            LayoutAccess::SetBox(*content, {b.PadLeft, b.PadTop, cw, ch});
        }
        for (auto& child : LayoutAccess::ChildrenOf(e))
            if (child.get() != content && child->ResolvedStyle().Display == DisplayMode::None)
                LayoutAccess::SetBox(*child, {child->Layout().X, child->Layout().Y, 0, 0});
        LayoutAbsolute(e, {w, h}, c.OwnerWidth, c.OwnerHeight);
    }
    return {w, h};
}

// The order of the steps is fixed: lines need the items' hypothetical sizes, main sizes need the
// lines, and cross sizes need the final main sizes, since the height of text depends on its width.
// Measuring stops once the size is known and sets no boxes.
Size FlexLayout::ComputeFlex(VisualElement& e, const Constraints& c, bool perform) {
    FlexContainer f(e, e.ResolvedStyle(), c, c.OwnerWidth, c.OwnerHeight);
    MeasureItems(f);
    BreakLines(f.Items, f.Style.FlexWrap == WrapMode::Wrap && Known(f.InnerMain), f.InnerMain, f.Lines);
    // A wrapping container with just one line does not count as single: align-content still
    // applies to its line, while a NoWrap line fills the cross axis.
    f.SingleLine = f.Lines.size() == 1 && f.Style.FlexWrap == WrapMode::NoWrap;

    // Distribute: the container's main size, then each line's free space among its items.
    float content = 0;
    for (const Line& line : f.Lines) {
        float sum = 0;
        for (std::size_t i = line.Begin; i < line.End; ++i)
            sum += f.Items[i].OuterHyp();
        content = std::max(content, sum);
    }
    // The longest line decides the content size. If nothing else constrains the container, that
    // line has no free space and its items keep their hypothetical sizes.
    f.Main = f.FitContent(content, true);
    for (const Line& line : f.Lines)
        ResolveFlexibleLengths(f.Items, line, f.Main);

    MeasureCross(f);
    const Box& b = f.Metrics;
    Size size{(f.Row ? f.Main : f.Cross) + b.PadWidth(), (f.Row ? f.Cross : f.Main) + b.PadHeight()};
    if (!perform)
        return size;

    // Align the lines along the cross axis (align-content); a single line already fills it.
    Spacing spacing =
        f.SingleLine ? Spacing{}
                     : SpreadFreeSpace(SpreadOf(f.Style.AlignContent), f.Cross - f.CrossSum, f.Lines.size());
    // With a cross size of 100 and lines of 20 and 30, Stretch adds 25 to each: they become 45 and
    // 55, at offsets 0 and 45. PositionItems reads both values, so this has to come first.
    float offset = spacing.Offset;
    for (Line& line : f.Lines) {
        line.Offset = offset;
        line.Cross += spacing.Extra;
        offset += line.Cross + spacing.Gap;
    }

    PositionItems(f);
    if (LayoutAccess::HasIntrinsicContent(e)) // text painted over its displayed children
        LayoutAccess::PlaceContent(e, std::max(0.0f, size.Width - b.PadWidth()));
    // A child that is not displayed keeps its last position but shrinks to an empty box, so no old
    // size lingers.
    for (auto& child : LayoutAccess::ChildrenOf(e))
        if (child->ResolvedStyle().Display == DisplayMode::None)
            LayoutAccess::SetBox(*child, {child->Layout().X, child->Layout().Y, 0, 0});
    LayoutAbsolute(e, size, c.OwnerWidth, c.OwnerHeight);
    return size;
}

// Flex base and hypothetical main sizes of the in-flow children, measuring those without a definite one.
void FlexLayout::MeasureItems(FlexContainer& f) {
    f.Items.reserve(LayoutAccess::ChildrenOf(f.Element).size());
    for (auto& child : LayoutAccess::ChildrenOf(f.Element)) {
        VisualElement& c = *child;
        if (!InFlow(c))
            continue;
        const ComputedStyle& cs = c.ResolvedStyle();
        Item it{&c, ResolveBox(cs, f.Content.OwnerWidth, f.Content.OwnerHeight)};
        const Box& m = it.Metrics;
        bool row = f.Row;
        it.MarginMainStart = row ? m.MarginLeft : m.MarginTop;
        it.MarginMainEnd = row ? m.MarginRight : m.MarginBottom;
        it.MarginCrossStart = row ? m.MarginTop : m.MarginLeft;
        it.MarginCrossEnd = row ? m.MarginBottom : m.MarginRight;
        it.MinMain = row ? m.MinWidth : m.MinHeight;
        it.MaxMain = row ? m.MaxWidth : m.MaxHeight;
        it.MinCross = row ? m.MinHeight : m.MinWidth;
        it.MaxCross = row ? m.MaxHeight : m.MaxWidth;
        it.Alignment = cs.AlignSelf == Align::Auto ? f.Style.AlignItems : cs.AlignSelf;
        it.CrossStyle = Res(row ? cs.Height : cs.Width, f.ChildOwnerCross);

        // The base comes from the first source that resolves: flex basis, then width or height
        // along the main axis, then the measured content. A percentage basis in a container of
        // unknown size falls through to the next source.
        float base = NaN;
        if (!cs.FlexBasis.IsAuto())
            base = Res(cs.FlexBasis, f.ChildOwnerMain);
        if (!Known(base))
            base = Res(row ? cs.Width : cs.Height, f.ChildOwnerMain);
        if (!Known(base)) {
            float cross = NaN;
            SizeMode cm = SizeMode::Undefined;
            if (Known(it.CrossStyle)) {
                cross = it.CrossStyle;
                cm = SizeMode::Exactly;
            } else if (Known(f.InnerCross)) {
                // The item is measured at the cross size it will probably get, so that text wraps
                // as it will in the end. In a column exactly 200 wide, a stretched label with
                // margins of 10 on both sides is measured at exactly 180; with another alignment
                // 180 is only a bound.
                cross = std::max(0.0f, f.InnerCross - it.MarginCrossStart - it.MarginCrossEnd);
                cm = (it.Alignment == Align::Stretch && f.CrossMode == SizeMode::Exactly) ? SizeMode::Exactly
                                                                                          : SizeMode::AtMost;
            }
            Size measured = Compute(c, f.ForChild(NaN, SizeMode::Undefined, cross, cm), false);
            base = row ? measured.Width : measured.Height;
        }
        it.Base = base;
        it.BaseGiven = !cs.FlexBasis.IsAuto() || Known(Res(row ? cs.Width : cs.Height, f.ChildOwnerMain));
        it.Hyp = Clamp(base, it.MinMain, it.MaxMain);
        f.Items.push_back(it);
    }
    // Needs the whole list, since whether the line must shrink depends on the sum of its items.
    ApplyAutomaticMinimums(f);
}

// An item whose minimum along the main axis is auto gets its content's minimum, as on the web, so that a
// squeezed line never shrinks a label below its text or a row below its buttons. Boxes that scroll or
// clip along that axis can shrink to nothing. Only worked out where it can matter: when the line has to
// shrink, or when a given basis may be smaller than the content.
void FlexLayout::ApplyAutomaticMinimums(FlexContainer& f) {
    // Both totals are taken before any item changes, so the decision does not depend on the order
    // of the items.
    float sum = 0, widest = 0;
    for (const Item& it : f.Items) {
        sum += it.OuterHyp();
        widest = std::max(widest, it.OuterHyp());
    }
    bool wrap = f.Style.FlexWrap == WrapMode::Wrap;
    // A wrapping container moves items to new lines before it shrinks them, so only its widest
    // item matters. With 100 available, two items of 60 have to shrink without wrapping but not
    // with it.
    bool shrinking = Known(f.InnerMain) && (wrap ? widest : sum) > f.InnerMain;
    for (std::size_t i = 0; i < f.Items.size(); ++i) {
        Item& it = f.Items[i];
        const ComputedStyle& cs = it.Element->ResolvedStyle();
        const Length& min = f.Row ? cs.MinWidth : cs.MinHeight;
        bool scrolls = f.Row ? LayoutAccess::ScrollsHorizontally(*it.Element)
                             : LayoutAccess::ScrollsVertically(*it.Element);
        if (!min.IsAuto() || scrolls || cs.Overflow == OverflowMode::Hidden || !(shrinking || it.BaseGiven))
            continue;
        it.MinMain = std::max(it.MinMain, AutomaticMinimum(f, i));
        it.MaxMain = std::max(it.MaxMain, it.MinMain);
        // Recomputed because BreakLines and ResolveFlexibleLengths work from Hyp: a given base of
        // 40 with an automatic minimum of 70 now counts as 70.
        it.Hyp = Clamp(it.Base, it.MinMain, it.MaxMain);
    }
}

// The smaller of the item's specified size and its content's min-content size, within its maximum.
float FlexLayout::AutomaticMinimum(const FlexContainer& f, std::size_t item) {
    const Item& it = f.Items[item];
    VisualElement& c = *it.Element;
    const ComputedStyle& cs = c.ResolvedStyle();
    float ownerW = f.Content.OwnerWidth, ownerH = f.Content.OwnerHeight;
    float content;
    // Passing false leaves the item's own specified size out of the content measure, as it is
    // compared separately below.
    if (f.Row) {
        content = MinContentWidth(c, ownerW, ownerH, false);
    } else {
        // The minimum height depends on the width, so a column needs one first: the item's own,
        // else the room the container offers. If neither is known, it stays NaN.
        float width = it.CrossStyle;
        if (!Known(width) && Known(f.InnerCross))
            width = std::max(0.0f, f.InnerCross - it.MarginCrossStart - it.MarginCrossEnd);
        content = MinContentHeight(c, width, ownerW, ownerH, false);
    }
    content = std::min(content, it.MaxMain);
    // A specified size keeps the minimum from exceeding it: width 50 with content needing 80 gives
    // 50. With an automatic width the result is 80.
    float specified = Res(f.Row ? cs.Width : cs.Height, f.ChildOwnerMain);
    return Known(specified) ? std::min(specified, content) : content;
}

// Works up from the leaves. With ownSize true a known width answers at once, as it does for
// descendants; the item at the top passes false.
float FlexLayout::MinContentWidth(VisualElement& e, float ownerWidth, float ownerHeight, bool ownSize) {
    const ComputedStyle& s = e.ResolvedStyle();
    Box b = ResolveBox(s, ownerWidth, ownerHeight);
    float w = Res(s.Width, ownerWidth);
    if (ownSize && Known(w))
        return Clamp(w, b.MinWidth, b.MaxWidth);
    float content = 0;
    bool children = std::any_of(LayoutAccess::ChildrenOf(e).begin(), LayoutAccess::ChildrenOf(e).end(),
                                [](auto& c) { return InFlow(*c); });
    if (LayoutAccess::ScrollsHorizontally(e) || s.Overflow == OverflowMode::Hidden) {
        content = 0;
    } else if (LayoutAccess::HasIntrinsicContent(e) && !children) {
        content = LayoutAccess::MinContentWidth(e);
    } else {
        // Items of a row that cannot wrap stand side by side and add up; otherwise the widest one
        // decides. Two buttons of 40 and 60 with margins of 5 on each side need 120 without
        // wrapping and 70 with it.
        bool sum = IsRow(s) && s.FlexWrap == WrapMode::NoWrap;
        for (auto& child : LayoutAccess::ChildrenOf(e)) {
            if (!InFlow(*child))
                continue;
            // The owner sizes are unknown on purpose: the width being worked out is what
            // percentages inside would refer to.
            Box m = ResolveBox(child->ResolvedStyle(), NaN, NaN);
            float outer = MinContentWidth(*child, NaN, NaN, true) + m.MarginLeft + m.MarginRight;
            content = sum ? content + outer : std::max(content, outer);
        }
    }
    return Clamp(content + b.PadWidth(), b.MinWidth, b.MaxWidth);
}

float FlexLayout::MinContentHeight(VisualElement& e, float width, float ownerWidth, float ownerHeight,
                                   bool ownSize) {
    // The width passed in is that of the border box, or NaN when unknown; a width set in the
    // element's own style replaces it below.
    const ComputedStyle& s = e.ResolvedStyle();
    Box b = ResolveBox(s, ownerWidth, ownerHeight);
    float h = Res(s.Height, ownerHeight);
    if (ownSize && Known(h))
        return Clamp(h, b.MinHeight, b.MaxHeight);
    if (LayoutAccess::ScrollsVertically(e) || s.Overflow == OverflowMode::Hidden)
        return b.MinHeight;
    float w = Res(s.Width, ownerWidth);
    if (Known(w))
        width = Clamp(w, b.MinWidth, b.MaxWidth);
    float contentW = Known(width) ? std::max(0.0f, width - b.PadWidth()) : NaN;
    float content = 0;
    bool children = std::any_of(LayoutAccess::ChildrenOf(e).begin(), LayoutAccess::ChildrenOf(e).end(),
                                [](auto& c) { return InFlow(*c); });
    if (LayoutAccess::HasIntrinsicContent(e) && !children) {
        content = LayoutAccess::ContentHeightAt(e, contentW);
    } else if (IsRow(s) && Known(width)) {
        // A row's items share its width as its layout shares it: measured, their text wraps as it will.
        Constraints at{width, NaN, SizeMode::Exactly, SizeMode::Undefined, ownerWidth, ownerHeight};
        // This is an ordinary measurement and goes through the cache. It ends, because measuring a
        // container asks for automatic minimums of its children only, never of itself.
        return Clamp(Compute(e, at, false).Height, b.MinHeight, b.MaxHeight);
    } else {
        // A row gets here only when its width is unknown; its tallest child decides. Heights add
        // up in a column that does not wrap, while a wrapping column needs only its tallest child.
        bool row = IsRow(s);
        bool sum = !row && s.FlexWrap == WrapMode::NoWrap;
        for (auto& child : LayoutAccess::ChildrenOf(e)) {
            if (!InFlow(*child))
                continue;
            Box m = ResolveBox(child->ResolvedStyle(), contentW, NaN);
            // Across a column a child takes the column's width; along a row its width is not known
            // here, and its text is taken unbroken.
            float childW =
                !row && Known(contentW) ? std::max(0.0f, contentW - m.MarginLeft - m.MarginRight) : NaN;
            float outer =
                MinContentHeight(*child, childW, contentW, NaN, true) + m.MarginTop + m.MarginBottom;
            content = sum ? content + outer : std::max(content, outer);
        }
    }
    return Clamp(content + b.PadHeight(), b.MinHeight, b.MaxHeight);
}

// Cross sizes of the items (measured at their final main size unless given or stretched), of the lines
// and of the container.
void FlexLayout::MeasureCross(FlexContainer& f) {
    for (Item& it : f.Items) {
        float crossMargins = it.MarginCrossStart + it.MarginCrossEnd;
        if (Known(it.CrossStyle)) {
            // A definite size needs no measuring. In the next case the line is known to fill the
            // container, so a stretched item's size follows directly. The rest are measured at
            // their final main size, including stretched items whose line is not settled yet;
            // PositionItems enlarges those later.
            it.Cross = Clamp(it.CrossStyle, it.MinCross, it.MaxCross);
        } else if (it.Alignment == Align::Stretch && f.SingleLine && f.CrossMode == SizeMode::Exactly) {
            it.Cross = Clamp(f.InnerCross - crossMargins, it.MinCross, it.MaxCross);
        } else {
            float cross = Known(f.InnerCross) ? std::max(0.0f, f.InnerCross - crossMargins) : NaN;
            SizeMode cm = Known(f.InnerCross) ? SizeMode::AtMost : SizeMode::Undefined;
            Size measured = Compute(*it.Element, f.ForChild(it.Main, SizeMode::Exactly, cross, cm), false);
            it.Cross = Clamp(f.Row ? measured.Height : measured.Width, it.MinCross, it.MaxCross);
        }
    }
    f.CrossSum = 0;
    for (Line& line : f.Lines) {
        line.Cross = 0;
        for (std::size_t i = line.Begin; i < line.End; ++i)
            line.Cross = std::max(line.Cross, f.Items[i].OuterCross());
        f.CrossSum += line.Cross;
    }
    f.Cross = f.FitContent(f.CrossSum, false);
    // A NoWrap line takes the container's whole cross size, so alignment uses all the room and not
    // just the height of the tallest item.
    if (f.SingleLine)
        f.Lines[0].Cross = f.Cross;
}

// Places each item in its line (justify-content along the main axis, align-self across it), moves it by
// its relative offsets and lays it out at its final size.
void FlexLayout::PositionItems(FlexContainer& f) {
    const Box& b = f.Metrics;
    for (const Line& line : f.Lines) {
        float used = 0;
        for (std::size_t i = line.Begin; i < line.End; ++i)
            used += f.Items[i].OuterMain();
        Spacing spacing =
            SpreadFreeSpace(SpreadOf(f.Style.JustifyContent), f.Main - used, line.End - line.Begin);
        float pos = spacing.Offset;
        for (std::size_t i = line.Begin; i < line.End; ++i) {
            Item& it = f.Items[i];
            // Stretching waits until here because the line's final size includes what
            // align-content added. A line of 50 with margins of 5 on both sides gives 40, within
            // the item's limits.
            if (it.Alignment == Align::Stretch && !Known(it.CrossStyle))
                it.Cross =
                    Clamp(line.Cross - it.MarginCrossStart - it.MarginCrossEnd, it.MinCross, it.MaxCross);
            float mainPos = pos + it.MarginMainStart;
            pos += it.OuterMain() + spacing.Gap;
            // Positions are worked out from the start and then mirrored: in a main size of 300, an
            // item of 100 at 0 moves to 200. pos itself is not mirrored, so spacing works alike in
            // both directions.
            if (f.Reverse)
                mainPos = f.Main - mainPos - it.Main;
            float crossPos = line.Offset + it.MarginCrossStart;
            // Negative when the item is larger than its line; centring then lets it stick out
            // equally on both sides.
            float room = line.Cross - it.OuterCross();
            if (it.Alignment == Align::Center)
                crossPos += room / 2;
            else if (it.Alignment == Align::FlexEnd)
                crossPos += room;
            float x = (f.Row ? mainPos : crossPos) + b.PadLeft;
            float y = (f.Row ? crossPos : mainPos) + b.PadTop;
            float cw = f.Row ? it.Main : it.Cross, ch = f.Row ? it.Cross : it.Main;
            // Relative offsets move the box without affecting its siblings.
            const ComputedStyle& cs = it.Element->ResolvedStyle();
            float ownerW = f.Content.OwnerWidth, ownerH = f.Content.OwnerHeight;
            float left = Res(cs.Left, ownerW), right = Res(cs.Right, ownerW);
            float top = Res(cs.Top, ownerH), bottom = Res(cs.Bottom, ownerH);
            // Left wins over right and top over bottom. A right or bottom offset pushes the box
            // the other way, hence the minus sign.
            x += Known(left) ? left : Known(right) ? -right : 0;
            y += Known(top) ? top : Known(bottom) ? -bottom : 0;
            Compute(*it.Element, Exactly({cw, ch}, ownerW, ownerH), true);
            LayoutAccess::SetBox(*it.Element, {x, y, cw, ch});
        }
    }
}

void FlexLayout::LayoutAbsolute(VisualElement& e, Size size, float ownerWidth, float ownerHeight) {
    // Runs after the parent's size is final and cannot change it. The owner sizes must be those
    // the parent was computed with, or its percentage paddings would come out differently here.
    const ComputedStyle& s = e.ResolvedStyle();
    Box parent = ResolveBox(s, ownerWidth, ownerHeight);
    // Offsets place a box in the padding box; an axis without offsets follows the parent's alignment,
    // as a lone flex item would, within the content box.
    float cbX = s.BorderLeftWidth, cbY = s.BorderTopWidth;
    // Size of the padding box, the base for offsets and percentages; the content box further down
    // serves only axes without offsets.
    float cbW = std::max(0.0f, size.Width - s.BorderLeftWidth - s.BorderRightWidth);
    float cbH = std::max(0.0f, size.Height - s.BorderTopWidth - s.BorderBottomWidth);
    float contentX = parent.PadLeft, contentY = parent.PadTop;
    float contentW = std::max(0.0f, size.Width - parent.PadWidth());
    float contentH = std::max(0.0f, size.Height - parent.PadHeight());
    bool row = s.FlexDirection == Direction::Row || s.FlexDirection == Direction::RowReverse;
    // where is 0 for start, 1 for centre and 2 for end. A box of 50 without margins in a room of
    // 200 lands 0, 75 or 150 from the start.
    auto place = [](float start, float room, float extent, float marginStart, float marginEnd, int where) {
        if (where == 1)
            return start + marginStart + (room - extent - marginStart - marginEnd) / 2;
        if (where == 2)
            return start + room - extent - marginEnd;
        return start + marginStart;
    };
    // Spacing values such as SpaceBetween fall back to the start, since a lone box has no others
    // to be spaced from.
    auto fromJustify = [](Justify j) { return j == Justify::Center ? 1 : j == Justify::FlexEnd ? 2 : 0; };
    auto fromAlign = [](Align a) { return a == Align::Center ? 1 : a == Align::FlexEnd ? 2 : 0; };
    for (auto& child : LayoutAccess::ChildrenOf(e)) {
        VisualElement& c = *child;
        const ComputedStyle& cs = c.ResolvedStyle();
        if (cs.Display == DisplayMode::None || cs.Position != PositionMode::Absolute)
            continue;
        Box m = ResolveBox(cs, cbW, cbH);
        float left = Res(cs.Left, cbW), right = Res(cs.Right, cbW);
        float top = Res(cs.Top, cbH), bottom = Res(cs.Bottom, cbH);
        float w = Res(cs.Width, cbW), h = Res(cs.Height, cbH);
        // Two opposite offsets fix an open size: 300 wide with left 10 and right 20 leaves 270
        // before margins. A specified size takes precedence.
        if (!Known(w) && Known(left) && Known(right))
            w = std::max(0.0f, cbW - left - right - m.MarginLeft - m.MarginRight);
        if (!Known(h) && Known(top) && Known(bottom))
            h = std::max(0.0f, cbH - top - bottom - m.MarginTop - m.MarginBottom);
        // The test is needed because Clamp turns an unknown size into the minimum, and the
        // measurement below would then be skipped.
        if (Known(w))
            w = Clamp(w, m.MinWidth, m.MaxWidth);
        if (Known(h))
            h = Clamp(h, m.MinHeight, m.MaxHeight);
        if (!Known(w) || !Known(h)) {
            // An open width may grow up to the padding box, while an open height has no bound. The
            // result fills in only the axes that are still unknown.
            Constraints given{Known(w) ? w : cbW,
                              Known(h) ? h : NaN,
                              Known(w) ? SizeMode::Exactly : SizeMode::AtMost,
                              Known(h) ? SizeMode::Exactly : SizeMode::Undefined,
                              cbW,
                              cbH};
            Size measured = Compute(c, given, false);
            if (!Known(w))
                w = measured.Width;
            if (!Known(h))
                h = measured.Height;
        }
        Align self = cs.AlignSelf == Align::Auto ? s.AlignItems : cs.AlignSelf;
        // In a row justify-content governs x and alignment governs y; in a column they swap.
        int alignX = row ? fromJustify(s.JustifyContent) : fromAlign(self);
        int alignY = row ? fromAlign(self) : fromJustify(s.JustifyContent);
        // Left wins when both offsets are set. A right offset counts back from the far edge: with
        // cbX 2, cbW 300, right 10 and width 50 the box starts at 242.
        float x = Known(left)    ? cbX + left + m.MarginLeft
                  : Known(right) ? cbX + cbW - right - m.MarginRight - w
                                 : place(contentX, contentW, w, m.MarginLeft, m.MarginRight, alignX);
        float y = Known(top)      ? cbY + top + m.MarginTop
                  : Known(bottom) ? cbY + cbH - bottom - m.MarginBottom - h
                                  : place(contentY, contentH, h, m.MarginTop, m.MarginBottom, alignY);
        Compute(c, Exactly({w, h}, cbW, cbH), true);
        LayoutAccess::SetBox(c, {x, y, w, h});
    }
}

} // namespace Engine::UI
