#pragma once

#include "Engine/UI/Style/StyleSheet.h"

#include <memory>
#include <vector>

namespace Engine::UI {

// The document-wide stylesheets, in the order added (after the built-in defaults, before element
// sheets), and what the selectors of all sheets in the document test.
class StyleSheetSet {
public:
    StyleSheetSet();

    // False when it changed nothing (no sheet, or one already in).
    bool Add(std::shared_ptr<const StyleSheet> sheet);
    // False when sheet was not in the set. Matched rules point into it: re-match before it goes.
    bool Remove(const StyleSheet& sheet);
    const std::vector<std::shared_ptr<const StyleSheet>>& Sheets() const { return _sheets; }
    SelectorFeatures& Features() { return _features; }

private:
    std::vector<std::shared_ptr<const StyleSheet>> _sheets;
    SelectorFeatures _features;
};

} // namespace Engine::UI
