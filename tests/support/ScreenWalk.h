#pragma once
// A screen walk: the looks every screen is checked in (both themes, the player's text sizes, a small
// phone) and the check of one screen in one look. Every finding of ReviewScreen is a test failure; the
// lowest contrast is printed ("contrast: <look> | <screen> | ...") for the record.
#include "Engine/UI/UIDocument.h"

#include <string>
#include <vector>

namespace Tests {

struct ScreenLook {
    const char* Name;
    bool Dark;
    int TextSize; // percent
    float Width, Height;
    bool Shots = false; // saves each screen as a PNG
};

// Light and dark at 100 % and 150 % on a 390 x 844 phone, and at 150 % on a 360 x 640 one.
std::vector<ScreenLook> ScreenLooks();
// The look's name as a test name ('-' becomes '_').
std::string LookTestName(const ScreenLook& look);

// Reviews the document as it stands; with the look's Shots, saves it as
// build/screenshots/walk-<look>-<screen>-<theme>.png for looking at.
void CheckScreen(Engine::UI::UIDocument& document, const ScreenLook& look, const std::string& screen,
                 const std::vector<Engine::UI::VisualElement*>& alsoTappable = {});

} // namespace Tests
