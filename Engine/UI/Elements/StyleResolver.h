#pragma once

#include "Engine/UI/Style/StyleSheet.h"

#include <memory>
#include <span>
#include <vector>

namespace Engine::UI {

class VisualElement;

// Brings the resolved styles of a document up to date, visiting only the paths that lead to pending
// work: an element re-matches selectors when its classes, name, state or place in the tree changed (its
// subtree too when selectors test those in ancestor position), and re-cascades when its inline style or
// an inherited value of its parent changed.
//
// Cascade: built-in defaults (UIDocument's default sheet) lose to every other rule; among the others a
// higher specificity wins, then the later sheet (document sheets in the order added, then sheets on
// elements from the outermost in), then the later rule; the inline style wins over all. Inherited
// properties start from the parent's values. Custom properties (--name) cascade the same way and are
// inherited; a declaration that uses var() is parsed here, with the element's custom properties.
class StyleResolver {
public:
    // Returns how many elements had their style computed again. documentSheets apply to the whole tree,
    // in order, after the built-in defaults.
    int Resolve(VisualElement& root, std::span<const std::shared_ptr<const StyleSheet>> documentSheets);

private:
    void Visit(VisualElement& e, bool forceMatch, bool parentInheritedChanged);
    void Match(VisualElement& e);
    ComputedStyle Cascade(const VisualElement& e) const;
    void ApplyDeferred(ComputedStyle& style, const DeferredDeclaration& declaration,
                       const ComputedStyle* parent) const;

    // A rule whose selector matches, with the specificity of its best matching selector.
    struct RuleMatch {
        const StyleRule* Rule;
        std::uint32_t Specificity;
        std::uint32_t RuleIndex;
    };
    void CollectMatches(const StyleSheet& sheet, const VisualElement& e);

    struct Ranked {
        std::uint8_t Origin;
        std::uint32_t Specificity;
        std::uint32_t Sheet;
        std::uint32_t Rule;
        const StyleRule* Source;
    };

    std::span<const std::shared_ptr<const StyleSheet>> _documentSheets;
    std::vector<const StyleSheet*> _scoped;
    std::vector<RuleMatch> _matches;
    std::vector<Ranked> _ranked;
    // Scratch space of Cascade, kept to spare allocations.
    mutable std::vector<const CustomDeclaration*> _custom;
    mutable std::vector<StyleDeclaration> _declarations;
    int _count = 0;
};

// The sheet every document starts with: the look and structure of the built-in element types.
std::shared_ptr<const StyleSheet> DefaultStyleSheet();

} // namespace Engine::UI
