/*
 * Turns what ReviewScreen finds on one screen in one look into test failures, then saves a picture
 * if the look asks for one and prints the lowest contrast. The name of a look serves three ends:
 * as a test name, as part of the picture's file name and in every message.
 */
#include "tests/support/ScreenWalk.h"

#include "tests/support/LayoutChecks.h"
#include "tests/support/Screenshot.h"

#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <iostream>

namespace Tests {

std::vector<ScreenLook> ScreenLooks() {
    return {ScreenLook{"light-100-390x844", false, 100, 390, 844},
            ScreenLook{"dark-100-390x844", true, 100, 390, 844},
            ScreenLook{"light-150-390x844", false, 150, 390, 844},
            ScreenLook{"dark-150-390x844", true, 150, 390, 844, true},
            ScreenLook{"light-150-360x640", false, 150, 360, 640, true},
            ScreenLook{"dark-150-360x640", true, 150, 360, 640}};
}

std::string LookTestName(const ScreenLook& look) {
    std::string name = look.Name;
    // GoogleTest takes only letters, digits and underscores in a parameter's name:
    // "light-100-390x844" becomes "light_100_390x844".
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

void CheckScreen(Engine::UI::UIDocument& document, const ScreenLook& look, const std::string& screen,
                 const std::vector<Engine::UI::VisualElement*>& alsoTappable) {
    const std::string where = screen + " (" + look.Name + ")";
    auto review = ReviewScreen(document, alsoTappable);
    // ADD_FAILURE does not end the function, so one run reports all the findings of the screen.
    for (const auto& f : review.Problems)
        ADD_FAILURE() << where << ": " << f;
    // Leaves only this function: the caller's walk goes on, but a screen without text gets neither
    // picture nor contrast line.
    ASSERT_FALSE(review.Lowest.Element.empty()) << where << ": no text";
    if (look.Shots) {
        std::string file = std::string("walk-") + look.Name + "-" + screen;
        // A screen called "Day 1/2" gives "Day_1_2", so a slash cannot lead into another folder.
        // The cast is needed because isalnum is undefined for negative char values, such as the
        // bytes of UTF-8 text.
        std::replace_if(
            file.begin(), file.end(),
            [](char c) { return !std::isalnum(static_cast<unsigned char>(c)) && c != '-'; }, '_');
        Screenshot(document, file, look.Dark);
    }
    std::cout << "contrast: " << look.Name << " | " << screen << " | " << review.Lowest.Ratio << ":1 (needs "
              << review.Lowest.Needed << ") | " << review.Lowest.Element << "\n";
}

} // namespace Tests
