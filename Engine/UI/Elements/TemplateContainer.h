#pragma once

#include "Engine/UI/Elements/VisualElement.h"

namespace Engine::UI {

// The outer element of a copy of a template (VisualTreeAsset::CloneTree), and of a template
// instantiated inside another one (<Instance src="..."/>).
class TemplateContainer : public VisualElement {
public:
    TemplateContainer() = default;
    explicit TemplateContainer(std::string templateName) : _templateName(std::move(templateName)) {}

    std::string_view TypeName() const override { return "TemplateContainer"; }
    // The file name of the template it was copied from.
    const std::string& TemplateName() const { return _templateName; }

private:
    std::string _templateName;
};

} // namespace Engine::UI
