#include "Engine/UI/Elements/StyleResolver.h"

#include "Engine/UI/Elements/VisualElement.h"

#include <algorithm>

namespace Engine::UI {

namespace {

// Lowest precedence: anything an app's sheet says wins. Keeps composite elements working untouched.
constexpr const char* DefaultCss = R"css(
Button {
    padding: 8px 14px;
    background-color: #e4e4e8;
    border-radius: 8px;
    text-align: center;
    vertical-align: middle;
    white-space: nowrap;
}
.scroll-view { overflow: hidden; }
.scroll-view__viewport { flex-grow: 1; flex-shrink: 1; overflow: hidden; }
.progress-bar { height: 22px; }
.progress-bar__background {
    flex-grow: 1;
    justify-content: center;
    background-color: #d9d9de;
    border-radius: 6px;
    overflow: hidden;
}
.progress-bar__fill { position: absolute; left: 0; top: 0; bottom: 0; background-color: #4a90d9; }
.progress-bar__title { text-align: center; white-space: nowrap; font-size: 13px; }
)css";

bool MatchesCompound(const CompoundSelector& c, const VisualElement& e) {
    if (!c.Type.empty() && c.Type != e.TypeName())
        return false;
    if (!c.Id.empty() && c.Id != e.Name())
        return false;
    for (const std::string& cls : c.Classes)
        if (!e.HasClass(cls))
            return false;
    return (c.States & e.PseudoStates()) == c.States;
}

bool MatchesFrom(const Selector& s, std::size_t part, const VisualElement& e) {
    if (!MatchesCompound(s.Parts[part], e))
        return false;
    if (part == 0)
        return true;
    if (s.Combinators[part - 1] == Combinator::Child) {
        const VisualElement* parent = e.Parent();
        return parent && MatchesFrom(s, part - 1, *parent);
    }
    for (const VisualElement* p = e.Parent(); p; p = p->Parent())
        if (MatchesFrom(s, part - 1, *p))
            return true;
    return false;
}

bool Matches(const Selector& s, const VisualElement& e) {
    return !s.Parts.empty() && MatchesFrom(s, s.Parts.size() - 1, e);
}

} // namespace

std::shared_ptr<const StyleSheet> DefaultStyleSheet() {
    static const std::shared_ptr<const StyleSheet> sheet = StyleSheet::Parse(DefaultCss, "default.css");
    return sheet;
}

int StyleResolver::Resolve(VisualElement& root,
                           std::span<const std::shared_ptr<const StyleSheet>> documentSheets) {
    _count = 0;
    _documentSheets = documentSheets;
    _scoped.clear();
    Visit(root, false, false);
    return _count;
}

void StyleResolver::Visit(VisualElement& e, bool forceMatch, bool parentInheritedChanged) {
    bool match = forceMatch || e._needsMatch;
    bool subtree = forceMatch || e._subtreeNeedsMatch;
    bool descend = subtree || e._childNeedsStyle;
    bool cascade = match || e._needsCascade || parentInheritedChanged;
    if (!cascade && !descend)
        return;

    std::size_t scopedBefore = _scoped.size();
    for (auto& sheet : e._styleSheets)
        _scoped.push_back(sheet.get());

    bool inheritedChanged = false;
    if (match)
        Match(e);
    if (cascade) {
        ComputedStyle next = Cascade(e);
        if (!(next == e._computed)) {
            bool layout = !next.LayoutEquals(e._computed);
            inheritedChanged = !next.InheritedEquals(e._computed);
            e._computed = next;
            if (layout)
                e.MarkLayoutDirty();
            else
                e.MarkRepaint();
        }
        ++_count;
    }
    e._needsMatch = false;
    e._subtreeNeedsMatch = false;
    e._needsCascade = false;
    e._childNeedsStyle = false;
    if (subtree || inheritedChanged || descend)
        for (auto& child : e._children)
            Visit(*child, subtree, inheritedChanged);
    _scoped.resize(scopedBefore);
}

void StyleResolver::Match(VisualElement& e) {
    _ranked.clear();
    auto collect = [&](const StyleSheet& sheet, std::uint8_t origin, std::uint32_t order) {
        _matches.clear();
        CollectMatches(sheet, e);
        for (const RuleMatch& m : _matches)
            _ranked.push_back({origin, m.Specificity, order, m.RuleIndex, m.Rule});
    };
    collect(*DefaultStyleSheet(), 0, 0);
    std::uint32_t order = 1;
    for (auto& sheet : _documentSheets)
        collect(*sheet, 1, order++);
    for (const StyleSheet* sheet : _scoped)
        collect(*sheet, 1, order++);
    std::sort(_ranked.begin(), _ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.Origin != b.Origin)
            return a.Origin < b.Origin;
        if (a.Specificity != b.Specificity)
            return a.Specificity < b.Specificity;
        if (a.Sheet != b.Sheet)
            return a.Sheet < b.Sheet;
        return a.Rule < b.Rule;
    });
    e._matchedRules.clear();
    for (const Ranked& r : _ranked)
        e._matchedRules.push_back(r.Source);
}

void StyleResolver::CollectMatches(const StyleSheet& sheet, const VisualElement& e) {
    const std::vector<StyleRule>& rules = sheet.Rules();
    sheet.ForEachCandidate(e.Name(), e.Classes(), e.TypeName(), [&](std::uint32_t r, const Selector& sel) {
        if (!Matches(sel, e))
            return;
        auto same = std::find_if(_matches.begin(), _matches.end(),
                                 [&](const RuleMatch& m) { return m.Rule == &rules[r]; });
        if (same == _matches.end())
            _matches.push_back({&rules[r], sel.Specificity, r});
        else
            same->Specificity = std::max(same->Specificity, sel.Specificity);
    });
}

ComputedStyle StyleResolver::Cascade(const VisualElement& e) const {
    ComputedStyle s;
    const ComputedStyle* parent = e._parent ? &e._parent->_computed : nullptr;
    if (parent)
        InheritFrom(s, *parent);
    // Custom properties first, so every var() of the element sees its final set.
    _custom.clear();
    for (const StyleRule* rule : e._matchedRules)
        for (const CustomDeclaration& c : rule->Custom)
            _custom.push_back(&c);
    if (!_custom.empty())
        s.Custom = ComputeCustomProperties(s.Custom, _custom);
    for (const StyleRule* rule : e._matchedRules) {
        auto deferred = rule->Deferred.begin();
        for (std::size_t i = 0; i <= rule->Declarations.size(); ++i) {
            for (; deferred != rule->Deferred.end() && deferred->Position == i; ++deferred)
                ApplyDeferred(s, *deferred, parent);
            if (i < rule->Declarations.size())
                ApplyDeclaration(s, rule->Declarations[i], parent);
        }
    }
    for (const StyleDeclaration& d : e._inline.Declarations())
        ApplyDeclaration(s, d, parent);
    return s;
}

void StyleResolver::ApplyDeferred(ComputedStyle& s, const DeferredDeclaration& d,
                                  const ComputedStyle* parent) const {
    _declarations.clear();
    auto value = SubstituteVariables(d.Value, s.Custom);
    if (value && !ParseDeclaration(d.Name, *value, _declarations)) {
        for (const StyleDeclaration& longhand : _declarations)
            ApplyDeclaration(s, longhand, parent);
        return;
    }
    // Invalid once substituted: the property acts as if not set by any rule (inherited or initial).
    _declarations.clear();
    ParseDeclaration(d.Name, "initial", _declarations);
    for (StyleDeclaration& longhand : _declarations) {
        if (IsInherited(longhand.Property))
            longhand.Value = StyleValue::Inherit();
        ApplyDeclaration(s, longhand, parent);
    }
}

} // namespace Engine::UI
