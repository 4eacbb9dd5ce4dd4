/*
 * Examines a laid-out document for overlapping siblings, cut-off texts, small touch targets and
 * weak text contrast, and describes each finding in words. ReviewScreen runs the four checks on
 * the document's root and joins their findings. The contrast check works on single colours: it
 * finds the backdrop by laying down fills in paint order at an element's centre, then blends the
 * text colour over it. CheckFocusRing uses the same backdrop for an outline and stands apart from
 * the review.
 */
#include "tests/support/LayoutChecks.h"

#include "Engine/UI/Elements/Button.h"
#include "Engine/UI/Elements/ScrollView.h"
#include "Engine/UI/Elements/TextElement.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

namespace Tests {

using Engine::UI::Color;
using Engine::UI::DisplayMode;
using Engine::UI::PositionMode;
using Engine::UI::Rect;
using Engine::UI::TextElement;
using Engine::UI::VisualElement;

namespace {

constexpr float Slack = 0.5f; // layout rounds to fractions of a pixel

// Parents come before children, and an element that is not displayed hides its whole subtree from
// the visit. Elements with zero opacity or hidden visibility are still visited, so the callers
// test for those themselves.
void ForEachDisplayed(VisualElement& e, const std::function<void(VisualElement&)>& visit) {
    if (e.ResolvedStyle().Display == DisplayMode::None)
        return;
    visit(e);
    for (std::size_t i = 0; i < e.HierarchyChildCount(); ++i)
        ForEachDisplayed(e.HierarchyChildAt(i), visit);
}

// Opacities multiply up the tree: 0.5 inside a parent of 0.5 gives 0.25.
float EffectiveOpacity(const VisualElement& e) {
    float opacity = 1;
    for (const VisualElement* p = &e; p; p = p->Parent())
        opacity *= p->ResolvedStyle().Opacity;
    return opacity;
}

// Whether a scroll view around e scrolls it horizontally, vertically: along those axes it may lie past
// the screen, to be scrolled to.
struct Scrolls {
    bool X = false, Y = false;
};
Scrolls ScrollsAround(const VisualElement& e) {
    Scrolls out;
    using Mode = Engine::UI::ScrollView::Mode;
    for (const VisualElement* p = e.Parent(); p; p = p->Parent())
        if (auto* view = dynamic_cast<const Engine::UI::ScrollView*>(p)) {
            // A mode other than Vertical lets the view scroll sideways, so a view that scrolls
            // both ways sets both flags. Flags add up over nested views.
            out.X = out.X || view->GetMode() != Mode::Vertical;
            out.Y = out.Y || view->GetMode() != Mode::Horizontal;
        }
    return out;
}

// The large-text sizes of WCAG, 18 points or 14 points bold, in pixels. The text scale counts: 16
// px at a scale of 1.5 is 24 px and so large.
bool IsLarge(const VisualElement& e, float textScale) {
    const auto& s = e.ResolvedStyle();
    float px = s.FontSize * textScale;
    return px >= 24 || (px >= 18.66f && s.FontWeight == Engine::UI::Weight::Bold);
}

// Undoes the sRGB curve, as the WCAG luminance formula is defined on linear light.
double Linear(std::uint8_t channel) {
    double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Ranges from 0 for black to 1 for white, as the three weights add up to 1.
double Luminance(Color c) {
    return 0.2126 * Linear(c.R) + 0.7152 * Linear(c.G) + 0.0722 * Linear(c.B);
}

// What an element paints as its fill, with its subtree's opacity; hidden elements paint none.
Color Fill(const VisualElement& e) {
    if (e.ResolvedStyle().Visibility == Engine::UI::VisibilityMode::Hidden)
        return Color::Transparent();
    return e.ResolvedStyle().BackgroundColor.WithOpacity(EffectiveOpacity(e));
}

} // namespace

// Gives text such as Button#ok.primary "OK"; the element's text is cut after 40 bytes.
std::string Describe(const VisualElement& e) {
    std::ostringstream out;
    out << e.TypeName();
    if (!e.Name().empty())
        out << "#" << e.Name();
    for (const auto& c : e.Classes())
        out << "." << c;
    if (auto* t = dynamic_cast<const TextElement*>(&e); t && !t->Text().empty())
        out << " \"" << t->Text().substr(0, 40) << "\"";
    return out.str();
}

Findings OverlappingSiblings(VisualElement& root) {
    Findings out;
    ForEachDisplayed(root, [&](VisualElement& parent) {
        std::vector<VisualElement*> flow;
        for (std::size_t i = 0; i < parent.HierarchyChildCount(); ++i) {
            auto& c = parent.HierarchyChildAt(i);
            const auto& s = c.ResolvedStyle();
            // Absolutely positioned children may lie over the others by design, and empty boxes
            // can't overlap, so neither is compared.
            if (s.Display != DisplayMode::None && s.Position != PositionMode::Absolute &&
                !c.Layout().IsEmpty())
                flow.push_back(&c);
        }
        for (std::size_t a = 0; a < flow.size(); ++a)
            for (std::size_t b = a + 1; b < flow.size(); ++b) {
                Rect ra = flow[a]->Layout(), rb = flow[b]->Layout();
                // The shared width is the nearer right edge minus the farther left one: 0 to 100
                // and 90 to 150 share 10. It is negative for boxes that lie apart, and both
                // directions must exceed Slack, so boxes that merely touch pass.
                float w = std::min(ra.Right(), rb.Right()) - std::max(ra.X, rb.X);
                float h = std::min(ra.Bottom(), rb.Bottom()) - std::max(ra.Y, rb.Y);
                if (w > Slack && h > Slack)
                    out.push_back(Describe(*flow[a]) + " overlaps " + Describe(*flow[b]) + " in " +
                                  Describe(parent));
            }
    });
    return out;
}

Findings ClippedTexts(VisualElement& root, Engine::UI::Size viewport) {
    Findings out;
    ForEachDisplayed(root, [&](VisualElement& e) {
        auto* text = dynamic_cast<TextElement*>(&e);
        if (!text || text->Text().empty() || EffectiveOpacity(e) <= 0 ||
            e.ResolvedStyle().Visibility == Engine::UI::VisibilityMode::Hidden)
            return;
        const auto& s = e.ResolvedStyle();
        Rect box = e.Layout();
        // Padding given as a percentage resolves against the parent's width, for the top and
        // bottom too, as in CSS.
        float ownerW = e.Parent() ? e.Parent()->Layout().Width : box.Width;
        float contentW = box.Width - s.PaddingLeft.Resolve(ownerW) - s.PaddingRight.Resolve(ownerW) -
                         s.BorderLeftWidth - s.BorderRightWidth;
        float contentH = box.Height - s.PaddingTop.Resolve(ownerW) - s.PaddingBottom.Resolve(ownerW) -
                         s.BorderTopWidth - s.BorderBottomWidth;
        const auto& lines = text->Lines();
        float widest = 0;
        for (const auto& line : lines.Lines)
            widest = std::max(widest, line.Width);
        std::ostringstream why;
        // Compares the laid-out lines with the box inside its padding and borders.
        if (lines.Height > contentH + Slack)
            why << " needs " << lines.Height << " px of height, has " << contentH;
        if (widest > contentW + Slack)
            why << " needs " << widest << " px of width, has " << contentW;
        Rect world = e.WorldBound();
        // A box that clips (a list's viewport across the way it scrolls, or overflow: hidden) cuts off
        // what reaches past it.
        for (const VisualElement* p = e.Parent(); p; p = p->Parent()) {
            bool isViewport = p->HasClass("scroll-view__viewport");
            if (!isViewport && p->ResolvedStyle().Overflow != Engine::UI::OverflowMode::Hidden)
                continue;
            // What scrolls between the text and the clip (a viewport's own list included) brings it in.
            Scrolls own;
            // The walk below ends before stop. For a viewport that is its grandparent, so the
            // scroll view owning the viewport is included; for another clipping box it is the
            // parent, so the box itself is the last one looked at.
            const VisualElement* stop = isViewport && p->Parent() ? p->Parent()->Parent() : p->Parent();
            for (const VisualElement* q = e.Parent(); q && q != stop; q = q->Parent())
                if (auto* view = dynamic_cast<const Engine::UI::ScrollView*>(q)) {
                    own.X = own.X || view->GetMode() != Engine::UI::ScrollView::Mode::Vertical;
                    own.Y = own.Y || view->GetMode() != Engine::UI::ScrollView::Mode::Horizontal;
                }
            Rect clip = p->WorldBound();
            // A text past the clip along an axis that scrolls can be brought into view, so only
            // the other axis counts as cut off.
            bool cutX = !own.X && (world.X < clip.X - Slack || world.Right() > clip.Right() + Slack);
            bool cutY = !own.Y && (world.Y < clip.Y - Slack || world.Bottom() > clip.Bottom() + Slack);
            if (cutX || cutY) {
                why << " is cut off by " << Describe(*p->Parent());
                // The nearest box that cuts the text is enough; those farther out would repeat the
                // same finding.
                break;
            }
        }
        Scrolls scrolls = ScrollsAround(e);
        if ((!scrolls.X && (world.X < -Slack || world.Right() > viewport.Width + Slack)) ||
            (!scrolls.Y && (world.Y < -Slack || world.Bottom() > viewport.Height + Slack)))
            why << " reaches past the screen";
        // All reasons for one text go into a single finding.
        if (!why.str().empty())
            out.push_back(Describe(e) + why.str());
    });
    return out;
}

Findings SmallTargets(VisualElement& root, const std::vector<VisualElement*>& extra) {
    Findings out;
    // The extra targets are measured as given, without a test for display or opacity; they let a
    // caller add elements that are not Buttons.
    std::vector<VisualElement*> targets = extra;
    ForEachDisplayed(root, [&](VisualElement& e) {
        if (dynamic_cast<Engine::UI::Button*>(&e) && EffectiveOpacity(e) > 0)
            targets.push_back(&e);
    });
    for (auto* t : targets) {
        Rect r = t->WorldBound();
        // The small allowance absorbs rounding: 43.995 passes and 43.9 does not. One short side is
        // enough to fail.
        if (r.Width < 44 - 0.01f || r.Height < 44 - 0.01f) {
            std::ostringstream s;
            s << Describe(*t) << " is " << r.Width << " x " << r.Height;
            out.push_back(s.str());
        }
    }
    return out;
}

// The WCAG ratio, from 1 for equal colours to 21 for black on white (1.05 / 0.05); the order of
// the arguments doesn't matter.
double ContrastRatio(Color a, Color b) {
    double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The alpha of below is not read: it is taken as opaque. White with alpha 128 over black gives 128
// in each channel.
Color Over(Color top, Color below) {
    double a = top.A / 255.0;
    auto mix = [a](std::uint8_t t, std::uint8_t b) {
        return static_cast<std::uint8_t>(std::lround(t * a + b * (1 - a)));
    };
    return Color::Rgb(mix(top.R, below.R), mix(top.G, below.G), mix(top.B, below.B));
}

FocusRingCheck CheckFocusRing(Engine::UI::UIDocument& document, VisualElement& focused) {
    using Engine::UI::UIDocument;
    document.ResolvePending();
    // A copy, since the same element's style is resolved again without the focus class below and
    // the two are compared.
    const Engine::UI::ComputedStyle ring = focused.ResolvedStyle();
    bool had = focused.HasClass(UIDocument::FocusedClass);
    focused.RemoveClass(UIDocument::FocusedClass);
    // Class changes reach the resolved style only when pending work is resolved, so this follows
    // each change; the last one leaves the element as it was found.
    document.ResolvePending();
    const Engine::UI::ComputedStyle plain = focused.ResolvedStyle();
    if (had)
        focused.AddClass(UIDocument::FocusedClass);
    document.ResolvePending();
    FocusRingCheck out;
    if (ring.OutlineWidth < 2 || ring.OutlineOffset < 0)
        out.Fault = "no outline of 2 px or more outside the edge";
    else if (ring.BorderTopWidth != plain.BorderTopWidth || !(ring.BorderTopColor == plain.BorderTopColor) ||
             !(ring.BackgroundColor == plain.BackgroundColor))
        out.Fault = "the focus changes the element's own border or fill";
    // Without an outline or a parent there is nothing to measure, and Ratio keeps its default.
    if (ring.OutlineWidth <= 0 || focused.Parent() == nullptr)
        return out;
    // The ring lies outside the element's edge, so it is seen against what is behind the parent's
    // centre, not against the element's own fill.
    Color around = BackdropOf(document, *focused.Parent());
    out.Ratio = ContrastRatio(Over(ring.OutlineColor, around), around);
    return out;
}

Color BackdropOf(Engine::UI::UIDocument& document, const VisualElement& element) {
    document.ResolvePending();
    Rect target = element.WorldBound();
    Engine::UI::Point centre = target.Center();
    Color backdrop = document.ClearColor();
    // Over takes the lower colour as opaque, so the walk starts from a solid one.
    backdrop.A = 255;
    // Paint order up to the element: each box that covers the element's centre lays its fill down.
    bool reached = false;
    std::function<void(const VisualElement&)> walk = [&](const VisualElement& e) {
        if (reached || e.ResolvedStyle().Display == DisplayMode::None)
            return;
        if (EffectiveOpacity(e) <= 0)
            return;
        // Only the centre is sampled. Children are walked even when their parent doesn't contain
        // that point, because they may reach outside it.
        if (e.WorldBound().Contains(centre))
            backdrop = Over(Fill(e), backdrop);
        // The element's own fill has been laid by now; its children and whatever is painted later
        // don't belong to its backdrop.
        if (&e == &element) {
            reached = true;
            return;
        }
        for (std::size_t i = 0; i < e.HierarchyChildCount() && !reached; ++i)
            walk(e.HierarchyChildAt(i));
    };
    walk(document.Root());
    return backdrop;
}

namespace {
// Whether something painted after element (not inside it) lays a mostly opaque fill over its centre: a
// hint beneath the list that replaced it, the screen beneath a popup's dimmed background.
// Scrolled out of its list, or outside a box that clips: not on screen to be read.
bool IsClippedOut(const VisualElement& element) {
    // The centre decides: a text that is half scrolled away still counts as on screen while its
    // centre lies within the clipping boxes above it.
    Engine::UI::Point centre = element.WorldBound().Center();
    for (const VisualElement* p = element.Parent(); p; p = p->Parent())
        if ((p->ResolvedStyle().Overflow == Engine::UI::OverflowMode::Hidden ||
             p->HasClass("scroll-view__viewport")) &&
            !p->WorldBound().Contains(centre))
            return true;
    return false;
}

bool IsCovered(Engine::UI::UIDocument& document, const VisualElement& element) {
    Engine::UI::Point centre = element.WorldBound().Center();
    bool passed = false, covered = false;
    std::function<void(const VisualElement&)> walk = [&](const VisualElement& e) {
        if (covered || e.ResolvedStyle().Display == DisplayMode::None || EffectiveOpacity(e) <= 0)
            return;
        if (&e == &element) {
            passed = true;
            return; // its own children are its content
        }
        // Ancestors are visited before the element, while passed is still false, so their fills
        // don't count as covering it. An alpha of 128 is about half of 255.
        if (passed && e.WorldBound().Contains(centre) && Fill(e).A >= 128) {
            covered = true;
            return;
        }
        for (std::size_t i = 0; i < e.HierarchyChildCount() && !covered; ++i)
            walk(e.HierarchyChildAt(i));
    };
    walk(document.Root());
    return covered;
}
} // namespace

std::vector<ContrastPair> TextContrasts(Engine::UI::UIDocument& document, VisualElement& root) {
    std::vector<ContrastPair> pairs;
    document.ResolvePending();
    ForEachDisplayed(root, [&](VisualElement& e) {
        auto* text = dynamic_cast<TextElement*>(&e);
        if (!text || text->Text().empty() ||
            e.ResolvedStyle().Visibility == Engine::UI::VisibilityMode::Hidden)
            return;
        float opacity = EffectiveOpacity(e);
        // Text that can't be seen is left out, since a contrast measured for it would mean
        // nothing.
        if (opacity <= 0 || e.WorldBound().IsEmpty() || IsClippedOut(e) || IsCovered(document, e))
            return;
        Color back = BackdropOf(document, e);
        // Translucent text is blended with its backdrop first, so faded text is judged by the
        // colour that shows.
        Color ink = Over(e.ResolvedStyle().TextColor.WithOpacity(opacity), back);
        pairs.push_back({Describe(e), text->Text(), ContrastRatio(ink, back),
                         IsLarge(e, document.TextScale()) ? 3.0 : 4.5});
    });
    return pairs;
}

Findings LowContrast(const std::vector<ContrastPair>& pairs) {
    Findings out;
    // The tiny allowance keeps a ratio that rounding left just under the needed one from being
    // reported.
    for (const auto& p : pairs)
        if (p.Ratio + 1e-9 < p.Needed) {
            std::ostringstream s;
            s.precision(3);
            s << p.Element << " has " << p.Ratio << ":1, needs " << p.Needed << ":1";
            out.push_back(s.str());
        }
    return out;
}

ScreenReview ReviewScreen(Engine::UI::UIDocument& document, const std::vector<VisualElement*>& extraTargets) {
    ScreenReview review;
    auto& root = document.Root();
    auto add = [&](const Findings& f) { review.Problems.insert(review.Problems.end(), f.begin(), f.end()); };
    add(OverlappingSiblings(root));
    add(ClippedTexts(root, document.ViewportSize()));
    add(SmallTargets(root, extraTargets));
    // Measured once and used twice, for the findings and for the lowest pair.
    auto pairs = TextContrasts(document, root);
    add(LowContrast(pairs));
    // Lowest is relative to the need: 4.6 of 4.5 (1.02) comes before 3.2 of 3 (1.07), though its
    // ratio is higher. Without readable text there is no pair and Lowest keeps its default.
    auto lowest = std::min_element(pairs.begin(), pairs.end(),
                                   [](auto& a, auto& b) { return a.Ratio / a.Needed < b.Ratio / b.Needed; });
    if (lowest != pairs.end())
        review.Lowest = *lowest;
    return review;
}

} // namespace Tests
