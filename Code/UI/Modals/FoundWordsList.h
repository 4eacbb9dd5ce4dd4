#pragma once
// FoundWordsList: the main screen's list of the words found today, one line each with its points
// ("PLANET (9)"), the newest scrolled into view. "filled" on the list while it holds a word.
#include "Engine/UI/Elements/ElementRef.h"
#include "Engine/UI/Elements/Label.h"
#include "Engine/UI/Elements/ScrollView.h"

#include <string>

namespace Code::UI::Modals {

class FoundWordsList {
public:
    static constexpr const char* FoundContainer = "FoundContainer";
    static constexpr const char* FoundWordClass = "found-word";
    static constexpr const char* FilledClass = "filled"; // the list holds a word (covers its hint)

    // A line just added, and the list it went into (the screen's copy may be replaced meanwhile).
    struct Line {
        Engine::UI::ElementRef<Engine::UI::ScrollView> List;
        Engine::UI::ElementRef<Engine::UI::Label> Label;
    };

    // screen names the template in a missing element's error.
    void Find(Engine::UI::VisualElement& root, const char* screen);
    void Clear();
    // Appends the line for foundWord (upper case); its list is null when the screen has no list.
    Line Add(const std::string& foundWord);
    // Scrolls line into view; false when its list has gone.
    static bool Reveal(const Line& line);

private:
    Engine::UI::ElementRef<Engine::UI::ScrollView> _foundContainer;
};

} // namespace Code::UI::Modals
