#pragma once

#include "Engine/UI/UIDocument.h"

#include <memory>
#include <string>

namespace Engine::UI::Testing {

// A document with one stylesheet, at a small viewport unless told otherwise.
inline std::unique_ptr<UIDocument> MakeDocument(const std::string& css = "", Size viewport = {300, 200}) {
    auto doc = std::make_unique<UIDocument>(viewport);
    if (!css.empty())
        doc->AddStyleSheet(StyleSheet::Parse(css, "test.css"));
    return doc;
}

// Adds a named element of type T with classes ("a b") to parent.
template <class T = VisualElement>
T& AddNamed(VisualElement& parent, const std::string& name, const std::string& classes = "") {
    auto element = std::make_unique<T>();
    element->SetName(name);
    std::size_t start = 0;
    while (start < classes.size()) {
        std::size_t end = classes.find(' ', start);
        if (end == std::string::npos)
            end = classes.size();
        if (end > start)
            element->AddClass(classes.substr(start, end - start));
        start = end + 1;
    }
    return parent.Add(std::move(element));
}

} // namespace Engine::UI::Testing
