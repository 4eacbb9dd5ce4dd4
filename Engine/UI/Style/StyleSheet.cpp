/*
 * Turns stylesheet text into rules, plus an index for finding the rules that may apply to an
 * element. CssParser blanks out comments, then moves one shared position through the text, reading
 * a selector list up to '{' and a block up to '}', with plain values handed to ParseDeclaration.
 * StyleSheet::Parse stores the rules and only then calls BuildIndex, which files each selector by
 * its last compound and collects the names it mentions. The first fault throws LoadError, so no
 * partly read sheet is returned. Inline styles go through the same block reader but produce bare
 * declarations.
 */
#include "Engine/UI/Style/StyleSheet.h"

#include "Engine/UI/Base/LoadError.h"
#include "Engine/UI/Style/CssChars.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace Engine::UI {

namespace {

// One instance serves one Parse or ParseInline call, as _pos is not rewound. _source only views
// the caller's text, which must therefore outlive the parser.
class CssParser {
public:
    CssParser(std::string_view text, std::string file) : _source(text), _file(std::move(file)) {
        // Comments become blanks, so offsets, lines and columns stay those of the file.
        _text.assign(text);
        for (std::size_t i = 0; i + 1 < _text.size(); ++i) {
            if (_text[i] == '/' && _text[i + 1] == '*') {
                std::size_t end = _text.find("*/", i + 2);
                if (end == std::string::npos)
                    Fail(i, "unterminated comment");
                for (std::size_t j = i; j < end + 2; ++j)
                    if (_text[j] != '\n')
                        _text[j] = ' ';
                i = end + 1;
            }
        }
    }

    std::vector<StyleRule> Parse() {
        std::vector<StyleRule> rules;
        for (;;) {
            SkipSpace();
            if (_pos >= _text.size())
                break;
            if (_text[_pos] == '@')
                Fail(_pos, "at-rules are not supported");
            if (_text[_pos] == '}')
                Fail(_pos, "unexpected '}'");
            std::size_t open = _text.find('{', _pos);
            if (open == std::string::npos)
                Fail(_pos, "expected '{' after the selector");
            StyleRule rule;
            rule.Line = LineOf(_pos);
            ParseSelectors(_pos, open, rule.Selectors);
            _pos = open + 1;
            ParseBlock(rule);
            rules.push_back(std::move(rule));
        }
        return rules;
    }

    // Inline declarations (a style attribute): no braces, faults reported from line `line` on.
    std::vector<StyleDeclaration> ParseInline(int line) {
        _lineBase = line > 0 ? line - 1 : 0;
        StyleRule block;
        ParseBlock(block, true);
        return std::move(block.Declarations);
    }

private:
    [[noreturn]] void Fail(std::size_t offset, const std::string& reason) const {
        throw LoadError(_file, LineOf(offset) + _lineBase, ColumnOf(offset), reason);
    }
    // An offset into _text can be looked up in _source because blanking replaces characters one
    // for one and keeps the length.
    int LineOf(std::size_t offset) const { return LoadError::Position(_source, offset).first; }
    int ColumnOf(std::size_t offset) const { return LoadError::Position(_source, offset).second; }
    void SkipSpace() {
        while (_pos < _text.size() && Css::IsSpace(_text[_pos]))
            ++_pos;
    }

    std::string ReadIdent(std::size_t& i, std::size_t end, const char* what) {
        std::size_t start = i;
        while (i < end && Css::IsIdentChar(_text[i]))
            ++i;
        if (i == start)
            Fail(start, std::string("expected ") + what);
        return _text.substr(start, i - start);
    }

    // Reads the range from begin to end as selectors separated by commas. Combinators[k] joins
    // Parts[k] and Parts[k + 1], so there is one combinator fewer than parts: main > .a b gives
    // three parts with Child and Descendant between them.
    void ParseSelectors(std::size_t begin, std::size_t end, std::vector<Selector>& out) {
        std::size_t i = begin;
        for (;;) {
            Selector sel;
            std::size_t selectorStart = i;
            // A '>' is remembered here until the next compound is found, so the spaces around it
            // do not count as a descendant combinator. If no compound follows, the flag is still
            // set after the loop and the selector is rejected.
            bool pendingCombinator = false;
            Combinator combinator = Combinator::Descendant;
            for (;;) {
                bool space = false;
                while (i < end && Css::IsSpace(_text[i])) {
                    ++i;
                    space = true;
                }
                if (i >= end || _text[i] == ',')
                    break;
                if (_text[i] == '>') {
                    if (sel.Parts.empty() || (pendingCombinator && combinator == Combinator::Child))
                        Fail(i, "'>' needs a selector on each side");
                    combinator = Combinator::Child;
                    pendingCombinator = true;
                    ++i;
                    continue;
                }
                if (!sel.Parts.empty()) {
                    if (!pendingCombinator && !space)
                        Fail(i, "unexpected character in selector");
                    sel.Combinators.push_back(pendingCombinator ? combinator : Combinator::Descendant);
                }
                pendingCombinator = false;
                combinator = Combinator::Descendant;
                sel.Parts.push_back(ParseCompound(i, end));
            }
            // This also catches a trailing comma: after "a," the outer loop starts once more at
            // end and finds no part.
            if (sel.Parts.empty())
                Fail(selectorStart, "empty selector");
            if (pendingCombinator)
                Fail(i, "'>' needs a selector on each side");
            // A '*' leaves Type empty and adds nothing. States is a set of bits, so :hover written
            // twice on one compound counts once, while a repeated class name counts each time.
            std::uint32_t ids = 0, classes = 0, types = 0;
            for (const CompoundSelector& c : sel.Parts) {
                ids += c.Id.empty() ? 0u : 1u;
                classes += static_cast<std::uint32_t>(c.Classes.size()) + ((c.States & PseudoHover) ? 1 : 0) +
                           ((c.States & PseudoActive) ? 1 : 0);
                types += c.Type.empty() ? 0u : 1u;
            }
            // Packs ids, classes with states, and types into one byte each, so a plain integer
            // comparison ranks them in that order. The cap of 255 keeps a large count from
            // carrying into the byte above. For button.primary:hover the counts are 0, 2 and 1,
            // which gives 0x000201, or 513.
            sel.Specificity =
                (std::min(ids, 255u) << 16) | (std::min(classes, 255u) << 8) | std::min(types, 255u);
            out.push_back(std::move(sel));
            if (i >= end)
                break;
            ++i; // ','
        }
    }

    // Reads one compound and leaves i on the space, ',' or '>' behind it, or at end. The caller
    // must ensure i < end, since the first character is read without a check. As '*' stores
    // nothing, *.a and .a come out alike.
    CompoundSelector ParseCompound(std::size_t& i, std::size_t end) {
        CompoundSelector c;
        std::size_t start = i;
        if (_text[i] == '*') {
            ++i;
        } else if (Css::IsIdentChar(_text[i])) {
            c.Type = ReadIdent(i, end, "a type name");
        }
        while (i < end) {
            char ch = _text[i];
            if (ch == '.') {
                ++i;
                c.Classes.push_back(ReadIdent(i, end, "a class name after '.'"));
            } else if (ch == '#') {
                ++i;
                if (!c.Id.empty())
                    Fail(i - 1, "a selector names one element name");
                c.Id = ReadIdent(i, end, "a name after '#'");
            } else if (ch == ':') {
                // Keeps the offset of the colon for the error, because ReadIdent moves i past the
                // name.
                std::size_t at = i++;
                std::string pseudo = ReadIdent(i, end, "a pseudo-class after ':'");
                if (pseudo == "hover")
                    c.States |= PseudoHover;
                else if (pseudo == "active")
                    c.States |= PseudoActive;
                else
                    Fail(at, "unsupported pseudo-class ':" + pseudo + "' (supported: :hover, :active)");
            } else {
                break;
            }
        }
        // No progress means that the character cannot begin a compound, such as '['. As i is still
        // below end, it can be quoted in the message.
        if (i == start)
            Fail(i, std::string("unexpected character '") + _text[i] + "' in selector");
        if (i < end && !Css::IsSpace(_text[i]) && _text[i] != ',' && _text[i] != '>')
            Fail(i, std::string("unexpected character '") + _text[i] + "' in selector");
        return c;
    }

    // Starts just after '{' and leaves _pos behind the matching '}'. An inline block ends with the
    // text instead, and a '}' in it is an error. Empty declarations are skipped, so doubled
    // semicolons do no harm and the last declaration needs none.
    void ParseBlock(StyleRule& rule, bool inlineBlock = false) {
        for (;;) {
            SkipSpace();
            if (_pos >= _text.size()) {
                if (inlineBlock)
                    return;
                Fail(_pos, "missing '}'");
            }
            if (_text[_pos] == '}') {
                if (inlineBlock)
                    Fail(_pos, "unexpected '}'");
                ++_pos;
                return;
            }
            if (_text[_pos] == ';') {
                ++_pos;
                continue;
            }
            std::size_t nameStart = _pos;
            std::string name = ReadIdent(_pos, _text.size(), "a property name");
            SkipSpace();
            if (_pos >= _text.size() || _text[_pos] != ':')
                Fail(_pos, "expected ':' after '" + name + "'");
            ++_pos;
            std::size_t valueStart = _pos;
            // Inside parentheses ';' and '}' do not end the value. A '{' is refused at any depth,
            // so a block that lacks its '}' is reported where the next rule opens instead of
            // swallowing it.
            int depth = 0;
            while (_pos < _text.size()) {
                char ch = _text[_pos];
                if (ch == '(')
                    ++depth;
                else if (ch == ')')
                    --depth;
                else if (depth == 0 && (ch == ';' || ch == '}'))
                    break;
                else if (ch == '{')
                    Fail(_pos, "unexpected '{' in a declaration (missing '}'?)");
                ++_pos;
            }
            if (_pos >= _text.size() && !inlineBlock)
                Fail(_pos, "missing '}'");
            std::string_view value(_text.data() + valueStart, _pos - valueStart);
            // Variables must be sorted out first, because ParseDeclaration needs a final value and
            // the text behind var() is not known yet.
            if (name.starts_with("--") || UsesVariables(value))
                AddVariableDeclaration(rule, nameStart, name, valueStart, value, inlineBlock);
            else if (auto error = ParseDeclaration(name, value, rule.Declarations)) {
                // Error offsets count from the start of the value, so valueStart turns them into
                // offsets in the text. An unknown property is told apart by its message and marked
                // at the name.
                std::size_t offset =
                    error->Message.rfind("unknown property", 0) == 0 ? nameStart : valueStart + error->Offset;
                // Point at the first non-blank character of the faulty part.
                while (offset < _pos && Css::IsSpace(_text[offset]))
                    ++offset;
                Fail(offset, error->Message + (offset == nameStart ? "" : " in '" + name + "'"));
            }
            if (_pos < _text.size() && _text[_pos] == ';')
                ++_pos;
        }
    }

    // A custom property, or a declaration whose value waits for var() substitution at style time:
    // only its form is checked here.
    void AddVariableDeclaration(StyleRule& rule, std::size_t nameStart, const std::string& name,
                                std::size_t valueStart, std::string_view value, bool inlineBlock) {
        // ParseInline returns only Declarations, so anything put in Custom or Deferred would be
        // lost.
        if (inlineBlock)
            Fail(nameStart, "custom properties and var() belong in a stylesheet, not an inline style");
        bool custom = name.starts_with("--");
        if (custom && name.size() == 2)
            Fail(nameStart, "a custom property needs a name after '--'");
        // Each property and shorthand accepts initial, so parsing it tests the name alone. The
        // result in probe is thrown away.
        std::vector<StyleDeclaration> probe;
        if (!custom && ParseDeclaration(name, "initial", probe))
            Fail(nameStart, "unknown property '" + name + "'");
        if (auto error = CheckVariables(value))
            Fail(valueStart + error->Offset, error->Message + " in '" + name + "'");
        std::string trimmed(Css::Trim(value));
        // A deferred entry stores how many plain declarations came before it, which keeps its
        // place in the block. After margin: 1px, which expands to four, width: var(--w) is stored
        // with 4.
        if (custom)
            rule.Custom.push_back({name, std::move(trimmed)});
        else
            rule.Deferred.push_back({name, std::move(trimmed), rule.Declarations.size()});
    }

    int _lineBase = 0;
    std::string_view _source;
    std::string _text;
    std::string _file;
    std::size_t _pos = 0;
};

void AddFeatures(const Selector& s, SelectorFeatures& f) {
    for (std::size_t i = 0; i < s.Parts.size(); ++i) {
        const CompoundSelector& c = s.Parts[i];
        bool ancestor = i + 1 < s.Parts.size();
        for (const std::string& cls : c.Classes)
            (ancestor ? f.AncestorClasses : f.Classes).insert(cls);
        if (!c.Id.empty())
            (ancestor ? f.AncestorIds : f.Ids).insert(c.Id);
        (ancestor ? f.AncestorStates : f.States) |= c.States;
    }
}

} // namespace

// A plain union, so merging the same features twice changes nothing.
void SelectorFeatures::Merge(const SelectorFeatures& o) {
    Classes.insert(o.Classes.begin(), o.Classes.end());
    AncestorClasses.insert(o.AncestorClasses.begin(), o.AncestorClasses.end());
    Ids.insert(o.Ids.begin(), o.Ids.end());
    AncestorIds.insert(o.AncestorIds.begin(), o.AncestorIds.end());
    States |= o.States;
    AncestorStates |= o.AncestorStates;
}

std::shared_ptr<const StyleSheet> StyleSheet::Parse(std::string_view text, std::string fileName) {
    auto sheet = std::make_shared<StyleSheet>();
    // The parser gets its own copy of the name, since fileName is moved into the sheet afterwards.
    CssParser parser(text, fileName);
    sheet->_rules = parser.Parse();
    sheet->_fileName = std::move(fileName);
    sheet->BuildIndex();
    return sheet;
}

std::vector<StyleDeclaration> StyleSheet::ParseInline(std::string_view text, const std::string& fileName,
                                                      int line) {
    CssParser parser(text, fileName);
    return parser.ParseInline(line);
}

std::shared_ptr<const StyleSheet> StyleSheet::LoadFile(const std::filesystem::path& path) {
    // Binary mode keeps line endings as they are on disk, so offsets in the text are offsets in
    // the file.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw LoadError(path.string(), 0, 0, "cannot read the stylesheet");
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), path.string());
}

// Each selector goes into one bucket, chosen by its last compound: the id if there is one, else
// the first class, else the type, else the universal list. One bucket is enough, because an
// element that matches .a.b must carry class a. A compound of only :hover has no name to file
// under and is universal.
void StyleSheet::BuildIndex() {
    for (std::uint32_t r = 0; r < _rules.size(); ++r) {
        for (std::uint32_t s = 0; s < _rules[r].Selectors.size(); ++s) {
            const Selector& sel = _rules[r].Selectors[s];
            AddFeatures(sel, _features);
            const CompoundSelector& key = sel.Parts.back();
            // The rule number sits above the low eight bits, which hold the selector's place in
            // its rule: rule 3 with selector 2 gives 3 * 256 + 2 = 770. References are appended in
            // source order within each bucket.
            std::uint32_t ref = (r << 8) | std::min(s, 255u);
            if (!key.Id.empty())
                _byId[key.Id].push_back(ref);
            else if (!key.Classes.empty())
                _byClass[key.Classes.front()].push_back(ref);
            else if (!key.Type.empty())
                _byType[key.Type].push_back(ref);
            else
                _universal.push_back(ref);
        }
    }
}

} // namespace Engine::UI
