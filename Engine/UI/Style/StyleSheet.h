#pragma once

#include "Engine/UI/Style/StyleProperty.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Engine::UI {

// Pseudo-classes an element can be in (bit flags).
enum PseudoState : std::uint8_t { PseudoNone = 0, PseudoHover = 1, PseudoActive = 2 };

// type#name.class:hover - every part optional; an empty Type means any type.
struct CompoundSelector {
    std::string Type;
    std::string Id;
    std::vector<std::string> Classes;
    std::uint8_t States = PseudoNone;
};

enum class Combinator : std::uint8_t { Descendant, Child };

// Compounds from left to right; Combinators[i] joins Parts[i] and Parts[i + 1].
struct Selector {
    std::vector<CompoundSelector> Parts;
    std::vector<Combinator> Combinators;
    // (ids << 16) | (classes and pseudo-classes << 8) | types
    std::uint32_t Specificity = 0;
};

// A declaration whose value uses var(): parsed once the element's custom properties are known. It
// comes after the first Position typed declarations of its rule.
struct DeferredDeclaration {
    std::string Name;
    std::string Value;
    std::size_t Position = 0;
};

struct StyleRule {
    std::vector<Selector> Selectors;
    std::vector<StyleDeclaration> Declarations;
    std::vector<CustomDeclaration> Custom;
    std::vector<DeferredDeclaration> Deferred;
    int Line = 0;
};

// What selectors of a sheet test, so that a change of class, name or state re-resolves only what
// it can affect: "Ancestor" sets hold what appears left of a combinator.
struct SelectorFeatures {
    std::unordered_set<std::string> Classes, AncestorClasses, Ids, AncestorIds;
    std::uint8_t States = PseudoNone, AncestorStates = PseudoNone;

    void Merge(const SelectorFeatures& other);
};

// A parsed stylesheet: the CSS subset described in Engine/UI/README.md. Immutable once parsed and
// shared by every element and document that uses it.
class StyleSheet {
public:
    // Parses CSS text; throws LoadError naming fileName, line and column on the first fault.
    static std::shared_ptr<const StyleSheet> Parse(std::string_view text, std::string fileName);
    static std::shared_ptr<const StyleSheet> LoadFile(const std::filesystem::path& path);
    // Parses declarations without braces ("opacity: 0.5; width: 20px"), as in a style attribute at
    // `line` of fileName; faults report that line and the column within the text.
    static std::vector<StyleDeclaration> ParseInline(std::string_view text, const std::string& fileName,
                                                     int line);

    const std::string& FileName() const { return _fileName; }
    const std::vector<StyleRule>& Rules() const { return _rules; }
    const SelectorFeatures& Features() const { return _features; }

    // Calls visit(ruleIndex, selector) for each selector whose rightmost compound could match an
    // element with this name, these classes and this type: testing the whole selector is the caller's.
    template <class Visit>
    void ForEachCandidate(std::string_view name, const std::vector<std::string>& classes,
                          std::string_view type, Visit&& visit) const {
        auto consider = [&](const std::vector<std::uint32_t>& refs) {
            for (std::uint32_t ref : refs)
                visit(ref >> 8, _rules[ref >> 8].Selectors[ref & 0xff]);
        };
        auto lookup = [&](const Index& index, std::string_view key) {
            if (key.empty())
                return;
            auto it = index.find(key);
            if (it != index.end())
                consider(it->second);
        };
        lookup(_byId, name);
        for (const std::string& cls : classes)
            lookup(_byClass, cls);
        lookup(_byType, type);
        consider(_universal);
    }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using Index = std::unordered_map<std::string, std::vector<std::uint32_t>, Hash, std::equal_to<>>;

    void BuildIndex();

    std::string _fileName;
    std::vector<StyleRule> _rules;
    SelectorFeatures _features;
    // Selectors by the key of their rightmost compound: (rule << 8) | selector index.
    Index _byId, _byClass, _byType;
    std::vector<std::uint32_t> _universal;
};

} // namespace Engine::UI
