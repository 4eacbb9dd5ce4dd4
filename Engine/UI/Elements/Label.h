#pragma once

#include "Engine/UI/Elements/TextElement.h"

namespace Engine::UI {

// A line or paragraph of text.
class Label : public TextElement {
public:
    Label() = default;
    explicit Label(std::string text) : TextElement(std::move(text)) {}

    std::string_view TypeName() const override { return "Label"; }
};

} // namespace Engine::UI
