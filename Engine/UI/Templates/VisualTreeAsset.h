#pragma once

#include "Engine/UI/Elements/ScrollView.h"
#include "Engine/UI/Elements/TemplateContainer.h"
#include "Engine/UI/Style/StyleSheet.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine::UI {

class UIAssets;

// A UI template (*.ui.xml, format in Engine/UI/README.md), parsed once and copied any number of times.
// Load templates through UIAssets, which resolves the stylesheets and templates they reference and
// shares what several templates use.
class VisualTreeAsset {
public:
    // Parses template XML; fileName names it in errors and anchors relative src paths. Throws LoadError
    // (file and line) on malformed XML, unknown element types or attributes and bad values.
    static std::shared_ptr<const VisualTreeAsset>
    Parse(std::string_view xml, const std::filesystem::path& fileName, UIAssets& assets);

    // A fresh copy: a TemplateContainer holding the template's top-level elements.
    std::unique_ptr<TemplateContainer> CloneTree() const;
    // Adds fresh copies of the top-level elements to parent (its content container).
    void CloneInto(VisualElement& parent) const;

    const std::string& FileName() const { return _fileName; }

    // One element of the template (public for the loader; not needed to use a template).
    struct Node {
        std::string Type;
        int Line = 0;
        std::string Name;
        std::vector<std::string> Classes;
        std::vector<StyleDeclaration> Style;
        std::optional<PickingMode> Picking;
        std::optional<std::string> Text;
        std::optional<float> Value, LowValue, HighValue;
        std::optional<std::string> Title;
        std::optional<ScrollView::Mode> Mode;
        std::vector<std::shared_ptr<const StyleSheet>> StyleSheets;
        std::shared_ptr<const VisualTreeAsset> Instance;
        std::vector<Node> Children;
    };

private:
    std::unique_ptr<VisualElement> CloneNode(const Node& node) const;

    std::string _fileName;
    std::vector<Node> _elements;
    // <Style> elements at the top level: applied to every top-level element.
    std::vector<std::shared_ptr<const StyleSheet>> _topLevelSheets;
};

// Loads and caches templates and stylesheets by path. Relative paths resolve against the root folder
// (for example Assets/UI); paths inside a template resolve against the template's own folder.
class UIAssets {
public:
    explicit UIAssets(std::filesystem::path root = ".");

    std::shared_ptr<const VisualTreeAsset> LoadTemplate(const std::filesystem::path& path);
    std::shared_ptr<const StyleSheet> LoadStyleSheet(const std::filesystem::path& path);
    const std::filesystem::path& Root() const { return _root; }

private:
    std::filesystem::path Resolve(const std::filesystem::path& path) const;

    std::filesystem::path _root;
    std::unordered_map<std::string, std::shared_ptr<const VisualTreeAsset>> _templates;
    std::unordered_map<std::string, std::shared_ptr<const StyleSheet>> _sheets;
    std::vector<std::string> _loading; // templates being loaded, to refuse one that includes itself
};

} // namespace Engine::UI
