#pragma once
// What a player would see as broken on a laid-out screen, each as a list of readable findings (empty when
// all is well): boxes of siblings on top of each other, text cut off by its own box or the screen, buttons
// too small to tap, text too faint against what lies behind it.
#include "Engine/UI/Base/Color.h"
#include "Engine/UI/Elements/VisualElement.h"
#include "Engine/UI/UIDocument.h"

#include <string>
#include <vector>

namespace Tests {

using Findings = std::vector<std::string>;

// "Type#Name.class" for messages.
std::string Describe(const Engine::UI::VisualElement& e);

// In-flow, displayed siblings anywhere under root whose border boxes intersect by more than half a pixel.
// Absolutely placed boxes are laid over others on purpose (layers, the honeycomb) and are left out.
Findings OverlappingSiblings(Engine::UI::VisualElement& root);
// Displayed text elements whose lines need more room than their content box gives, or that reach past
// the viewport (along the axis a scroll view around it scrolls, it may be scrolled to).
Findings ClippedTexts(Engine::UI::VisualElement& root, Engine::UI::Size viewport);
// Displayed buttons (and the extra elements given) smaller than 44 x 44 logical pixels.
Findings SmallTargets(Engine::UI::VisualElement& root,
                      const std::vector<Engine::UI::VisualElement*>& extra = {});

// WCAG 2.1 contrast of two opaque colours: (lighter + 0.05) / (darker + 0.05).
double ContrastRatio(Engine::UI::Color a, Engine::UI::Color b);
// A colour with opacity over an opaque one.
Engine::UI::Color Over(Engine::UI::Color top, Engine::UI::Color below);
// The opaque colour behind element: the backgrounds of its ancestors and of itself, each with the
// opacity of its subtree, laid over the document's clear colour, and the elements painted earlier beneath
// it (a popup's dimmed background beneath the popup's card) where they cover its box.
Engine::UI::Color BackdropOf(Engine::UI::UIDocument& document, const Engine::UI::VisualElement& element);

// The focused element's ring: an outline of 2 px or more outside its edge, the element keeping its own
// border and fill, and the ring's contrast with what lies around the element (its parent's backdrop).
struct FocusRingCheck {
    double Ratio = 0;  // ring against its surroundings; 0 without a ring
    std::string Fault; // empty when the ring is an outline that leaves the element's look alone
};
FocusRingCheck CheckFocusRing(Engine::UI::UIDocument& document, Engine::UI::VisualElement& focused);

struct ContrastPair {
    std::string Element;
    std::string Text;
    double Ratio = 0;
    double Needed = 0;
};
// Every displayed, visible text with its colour (after opacity) against its backdrop; the pairs below
// WCAG 2.1 AA (4.5:1, or 3:1 for 24 px and up, or 19 px bold and up) are the findings.
std::vector<ContrastPair> TextContrasts(Engine::UI::UIDocument& document, Engine::UI::VisualElement& root);
Findings LowContrast(const std::vector<ContrastPair>& pairs);

// All of the above over the whole document, and its text pair closest to failing (lowest ratio against
// what it needs); a document without text has an empty Lowest.
struct ScreenReview {
    Findings Problems;
    ContrastPair Lowest;
};
ScreenReview ReviewScreen(Engine::UI::UIDocument& document,
                          const std::vector<Engine::UI::VisualElement*>& extraTargets = {});

} // namespace Tests
