/*
 * Turns XML templates into trees of elements in two stages. Parsing reads the XML into plain nodes
 * and loads the stylesheets and nested templates it names through UIAssets; cloning then builds
 * fresh elements from those nodes as often as wanted. UIAssets caches finished files under their
 * resolved path, so templates that name the same path share one asset. Parsing one template can
 * call back into UIAssets for another, and a list of the keys being loaded stops templates that
 * include each other.
 */
#include "Engine/UI/Templates/VisualTreeAsset.h"

#include "Engine/Core/FloatParse.h"
#include "Engine/UI/Base/LoadError.h"
#include "Engine/UI/Elements/Button.h"
#include "Engine/UI/Elements/Label.h"
#include "Engine/UI/Elements/ProgressBar.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>

namespace Engine::UI {

namespace {

// Binary mode keeps the bytes as they are on disk, so offsets into the text match the file.
std::string ReadFile(const std::filesystem::path& path, const char* what) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw LoadError(path.string(), 0, 0, std::string("cannot read the ") + what);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs of blanks in element text become one space, as in HTML.
std::string CollapseWhitespace(std::string_view text) {
    std::string out;
    bool space = false;
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
            // A blank is only remembered here and written before the next visible character, so
            // leading and trailing blanks vanish, and text made of blanks alone gives an empty
            // string, which the callers test for.
            space = !out.empty();
        } else {
            if (space)
                out += ' ';
            space = false;
            out += c;
        }
    }
    return out;
}

// Holds a view of the XML and a reference to the assets, so both must outlive it. Relative src
// paths start from _folder, the template's own folder; it is absolute, so UIAssets does not put
// its root in front.
class TemplateParser {
public:
    TemplateParser(std::string_view xml, const std::filesystem::path& file, UIAssets& assets)
        : _xml(xml), _file(file.string()), _folder(std::filesystem::absolute(file).parent_path()),
          _assets(assets) {}

    void Parse(std::vector<VisualTreeAsset::Node>& elements,
               std::vector<std::shared_ptr<const StyleSheet>>& sheets) {
        pugi::xml_document doc;
        // load_buffer parses its own copy, so _xml stays intact for turning offsets into lines.
        // With the encoding given as UTF-8 the text is not converted, and the offsets still fit
        // _xml.
        pugi::xml_parse_result result =
            doc.load_buffer(_xml.data(), _xml.size(), pugi::parse_default, pugi::encoding_utf8);
        if (!result)
            Fail(static_cast<std::size_t>(result.offset), result.description());
        pugi::xml_node top = doc.document_element();
        if (std::string_view(top.name()) != "UI")
            Fail(top, "the root element must be <UI>, not <" + std::string(top.name()) + ">");
        // Namespace declarations are tolerated but have no effect: element names are compared as
        // written, prefix included.
        for (pugi::xml_attribute a : top.attributes())
            if (std::string_view(a.name()).rfind("xmlns", 0) != 0)
                Fail(top, "unknown attribute '" + std::string(a.name()) + "' on <UI>");
        for (pugi::xml_node child : top.children()) {
            if (child.type() == pugi::node_pcdata && !CollapseWhitespace(child.value()).empty())
                Fail(child, "text is only allowed inside Label and Button");
            if (child.type() != pugi::node_element)
                continue;
            // Sheets and elements go to separate lists, so a <Style> applies to every top-level
            // element wherever it stands among them.
            if (std::string_view(child.name()) == "Style")
                sheets.push_back(ParseStyle(child));
            else
                elements.push_back(ParseElement(child));
        }
    }

private:
    [[noreturn]] void Fail(std::size_t offset, const std::string& reason) const {
        auto [line, column] = LoadError::Position(_xml, offset);
        throw LoadError(_file, line, column, reason);
    }
    [[noreturn]] void Fail(const pugi::xml_node& node, const std::string& reason) const {
        throw LoadError(_file, LineOf(node), 0, reason);
    }
    // offset_debug is negative when it has no offset to give; the clamp turns that into the start
    // of the text instead of a huge unsigned offset.
    int LineOf(const pugi::xml_node& node) const {
        return LoadError::Position(_xml,
                                   static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, node.offset_debug())))
            .first;
    }

    std::shared_ptr<const StyleSheet> ParseStyle(const pugi::xml_node& node) {
        std::string src;
        for (pugi::xml_attribute a : node.attributes()) {
            if (std::string_view(a.name()) == "src")
                src = a.value();
            else
                Fail(node, "unknown attribute '" + std::string(a.name()) + "' on <Style>");
        }
        if (src.empty())
            Fail(node, "<Style> needs a src attribute");
        if (node.first_child())
            Fail(node, "<Style> takes no content");
        return _assets.LoadStyleSheet(_folder / src);
    }

    float ParseNumber(const pugi::xml_node& node, const pugi::xml_attribute& a) const {
        std::string_view text = a.value();
        float value = 0;
        auto [end, ec] = FromChars(text.data(), text.data() + text.size(), value);
        // The whole attribute must be consumed, so "50%" is refused instead of being read as 50.
        if (ec != std::errc() || end != text.data() + text.size())
            Fail(node,
                 "attribute '" + std::string(a.name()) + "' needs a number, not '" + std::string(text) + "'");
        return value;
    }

    VisualTreeAsset::Node ParseElement(const pugi::xml_node& node) {
        // A type added here also needs a branch in CloneNode, which builds a plain VisualElement
        // for names it does not handle.
        static const std::string_view Types[] = {"VisualElement", "Label",       "Button",
                                                 "ScrollView",    "ProgressBar", "Instance"};
        VisualTreeAsset::Node n;
        n.Type = node.name();
        // Set before the attributes are read, because faults in an inline style are reported with
        // this line.
        n.Line = LineOf(node);
        if (std::find(std::begin(Types), std::end(Types), n.Type) == std::end(Types))
            Fail(node, "unknown element type <" + n.Type + ">");
        bool text = n.Type == "Label" || n.Type == "Button";
        std::string src;
        for (pugi::xml_attribute a : node.attributes()) {
            std::string_view name = a.name();
            if (name == "name") {
                n.Name = a.value();
            } else if (name == "class") {
                std::istringstream words(a.value());
                // Repeated names are dropped and the order of first use is kept: "a b a" gives a,
                // b.
                for (std::string c; words >> c;)
                    if (std::find(n.Classes.begin(), n.Classes.end(), c) == n.Classes.end())
                        n.Classes.push_back(c);
            } else if (name == "style") {
                n.Style = StyleSheet::ParseInline(a.value(), _file, n.Line);
            } else if (name == "picking-mode") {
                std::string_view v = a.value();
                if (v == "position" || v == "Position")
                    n.Picking = PickingMode::Position;
                else if (v == "ignore" || v == "Ignore")
                    n.Picking = PickingMode::Ignore;
                else
                    Fail(node, "picking-mode is position or ignore, not '" + std::string(v) + "'");
            } else if (name == "text" && text) {
                n.Text = a.value();
            } else if (n.Type == "ProgressBar" && name == "value") {
                n.Value = ParseNumber(node, a);
            } else if (n.Type == "ProgressBar" && name == "low-value") {
                n.LowValue = ParseNumber(node, a);
            } else if (n.Type == "ProgressBar" && name == "high-value") {
                n.HighValue = ParseNumber(node, a);
            } else if (n.Type == "ProgressBar" && name == "title") {
                n.Title = a.value();
            } else if (n.Type == "ScrollView" && name == "mode") {
                std::string_view v = a.value();
                if (v == "vertical")
                    n.Mode = ScrollView::Mode::Vertical;
                else if (v == "horizontal")
                    n.Mode = ScrollView::Mode::Horizontal;
                else if (v == "both")
                    n.Mode = ScrollView::Mode::Both;
                else
                    Fail(node, "mode is vertical, horizontal or both, not '" + std::string(v) + "'");
            } else if (n.Type == "Instance" && name == "src") {
                src = a.value();
            } else {
                Fail(node, "unknown attribute '" + std::string(name) + "' on <" + n.Type + ">");
            }
        }
        if (n.Type == "Instance") {
            if (src.empty())
                Fail(node, "<Instance> needs a src attribute");
            // Loaded while parsing, so a missing or faulty nested template fails now and not at
            // the first clone. This call can recurse into another TemplateParser.
            n.Instance = _assets.LoadTemplate(_folder / src);
        }
        std::string content;
        for (pugi::xml_node child : node.children()) {
            if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
                std::string collapsed = CollapseWhitespace(child.value());
                if (collapsed.empty())
                    continue;
                if (!text)
                    Fail(child, "text is only allowed inside Label and Button");
                // Content can come in several pieces, split by a CDATA section or a <Style> child.
                // They are joined by one space: "Save" and "game" give "Save game".
                if (!content.empty())
                    content += ' ';
                content += collapsed;
            } else if (child.type() == pugi::node_element) {
                // Tested before the Instance check, so an <Instance> may carry stylesheets though
                // it takes no other child element.
                if (std::string_view(child.name()) == "Style")
                    n.StyleSheets.push_back(ParseStyle(child));
                else if (n.Type == "Instance")
                    Fail(child, "<Instance> takes no child elements");
                else
                    n.Children.push_back(ParseElement(child));
            }
        }
        if (!content.empty()) {
            // An empty text attribute counts too, since it still sets Text.
            if (n.Text)
                Fail(node, "a text attribute and text content on one element");
            n.Text = content;
        }
        return n;
    }

    std::string_view _xml;
    std::string _file;
    std::filesystem::path _folder;
    UIAssets& _assets;
};

} // namespace

// fileName serves both for error messages and as the base of relative src paths. The asset keeps
// no link to assets: its nodes hold the nested templates and stylesheets themselves.
std::shared_ptr<const VisualTreeAsset>
VisualTreeAsset::Parse(std::string_view xml, const std::filesystem::path& fileName, UIAssets& assets) {
    auto asset = std::make_shared<VisualTreeAsset>();
    asset->_fileName = fileName.string();
    TemplateParser(xml, fileName, assets).Parse(asset->_elements, asset->_topLevelSheets);
    return asset;
}

std::unique_ptr<VisualElement> VisualTreeAsset::CloneNode(const Node& n) const {
    std::unique_ptr<VisualElement> e;
    if (n.Type == "Instance") {
        // The name, classes, style and sheets applied below land on the container that wraps the
        // nested template, not on the elements inside it. The recursion ends because a nested
        // asset is complete before a node can refer to it.
        e = n.Instance->CloneTree();
    } else if (n.Type == "Label") {
        e = std::make_unique<Label>(n.Text.value_or(""));
    } else if (n.Type == "Button") {
        e = std::make_unique<Button>(n.Text.value_or(""));
    } else if (n.Type == "ScrollView") {
        e = std::make_unique<ScrollView>(n.Mode.value_or(ScrollView::Mode::Vertical));
    } else if (n.Type == "ProgressBar") {
        auto bar = std::make_unique<ProgressBar>();
        // The limits go in before the value, so that SetValue runs against the template's range
        // and not the default one. Attributes left out are not set at all, which leaves the bar's
        // own defaults.
        if (n.LowValue)
            bar->SetLowValue(*n.LowValue);
        if (n.HighValue)
            bar->SetHighValue(*n.HighValue);
        if (n.Value)
            bar->SetValue(*n.Value);
        if (n.Title)
            bar->SetTitle(*n.Title);
        e = std::move(bar);
    } else {
        e = std::make_unique<VisualElement>();
    }
    if (!n.Name.empty())
        e->SetName(n.Name);
    for (const std::string& c : n.Classes)
        e->AddClass(c);
    for (const StyleDeclaration& d : n.Style)
        e->Style().Set(d.Property, d.Value);
    if (n.Picking)
        e->SetPickingMode(*n.Picking);
    for (const auto& sheet : n.StyleSheets)
        e->AddStyleSheet(sheet);
    for (const Node& child : n.Children)
        e->Add(CloneNode(child));
    return e;
}

void VisualTreeAsset::CloneInto(VisualElement& parent) const {
    for (const Node& n : _elements) {
        std::unique_ptr<VisualElement> e = CloneNode(n);
        // The sheets go on each root element rather than on parent, which may have other children.
        // They come after the element's own sheets, which CloneNode has already added.
        for (const auto& sheet : _topLevelSheets)
            e->AddStyleSheet(sheet);
        parent.Add(std::move(e));
    }
}

std::unique_ptr<TemplateContainer> VisualTreeAsset::CloneTree() const {
    auto container = std::make_unique<TemplateContainer>(_fileName);
    CloneInto(*container);
    return container;
}

UIAssets::UIAssets(std::filesystem::path root) : _root(std::move(root)) {}

// Works on the text of the path alone: "ui/../ui/a" and "ui/a" become the same key, but the disk
// is not consulted, so links are not followed.
std::filesystem::path UIAssets::Resolve(const std::filesystem::path& path) const {
    return (path.is_absolute() ? path : _root / path).lexically_normal();
}

// The resolved path is both the cache key and the file name in errors. A sheet that fails to load
// throws before the emplace, so a later call tries again.
std::shared_ptr<const StyleSheet> UIAssets::LoadStyleSheet(const std::filesystem::path& path) {
    std::filesystem::path full = Resolve(path);
    std::string key = full.string();
    if (auto it = _sheets.find(key); it != _sheets.end())
        return it->second;
    auto sheet = StyleSheet::Parse(ReadFile(full, "stylesheet"), key);
    _sheets.emplace(key, sheet);
    return sheet;
}

std::shared_ptr<const VisualTreeAsset> UIAssets::LoadTemplate(const std::filesystem::path& path) {
    std::filesystem::path full = Resolve(path);
    std::string key = full.string();
    if (auto it = _templates.find(key); it != _templates.end())
        return it->second;
    // A template still being parsed is not in the cache yet. If a includes b and b includes a, the
    // list holds a, b when a is asked for again, and the load stops instead of recursing without
    // end.
    if (std::find(_loading.begin(), _loading.end(), key) != _loading.end())
        throw LoadError(key, 0, 0, "the template includes itself");
    // Must be on the list before Parse, which can come back into this method for nested templates.
    _loading.push_back(key);
    try {
        auto asset = VisualTreeAsset::Parse(ReadFile(full, "template"), full, *this);
        _loading.pop_back();
        _templates.emplace(key, asset);
        return asset;
    } catch (...) {
        // Without this a failed template would stay on the list, and the next try would be
        // reported as including itself.
        _loading.pop_back();
        throw;
    }
}

} // namespace Engine::UI
