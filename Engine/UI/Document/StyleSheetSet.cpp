/*
 * Keeps the document's sheets in order without duplicates, and merges their selector features with
 * those of the default sheet.
 */
#include "Engine/UI/Document/StyleSheetSet.h"

#include "Engine/UI/Elements/StyleResolver.h"

#include <algorithm>

namespace Engine::UI {

StyleSheetSet::StyleSheetSet() {
    _features.Merge(DefaultStyleSheet()->Features());
}

bool StyleSheetSet::Add(std::shared_ptr<const StyleSheet> sheet) {
    if (!sheet || std::find(_sheets.begin(), _sheets.end(), sheet) != _sheets.end())
        return false;
    _features.Merge(sheet->Features());
    _sheets.push_back(std::move(sheet));
    return true;
}

bool StyleSheetSet::Remove(const StyleSheet& sheet) {
    // Matches by address, not content. Features already merged stay after a removal.
    auto it = std::find_if(_sheets.begin(), _sheets.end(), [&](auto& s) { return s.get() == &sheet; });
    if (it == _sheets.end())
        return false;
    _sheets.erase(it);
    return true;
}

} // namespace Engine::UI
