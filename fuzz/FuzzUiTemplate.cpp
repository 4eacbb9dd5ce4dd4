// UI templates: any text parses or fails with a LoadError; a template that parses can be copied into a
// document, styled and laid out.
#include "Engine/UI/Base/LoadError.h"
#include "Engine/UI/Templates/VisualTreeAsset.h"
#include "Engine/UI/UIDocument.h"

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace {

// Templates may name stylesheets and other templates: relative to an empty folder they are missing files.
const std::filesystem::path& AssetsRoot() {
    static const std::filesystem::path root = [] {
        auto path = std::filesystem::temp_directory_path() / "tessary-fuzz-ui";
        std::filesystem::create_directories(path);
        return path;
    }();
    return root;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Engine::UI::UIDocument document;
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    Engine::UI::UIAssets assets(AssetsRoot());
    std::shared_ptr<const Engine::UI::VisualTreeAsset> asset;
    try {
        asset = Engine::UI::VisualTreeAsset::Parse(xml, AssetsRoot() / "fuzz.ui.xml", assets);
    } catch (const Engine::UI::LoadError&) {
        return 0;
    }
    auto& root = document.Root();
    root.Add(asset->CloneTree());
    document.ResolvePending();
    document.Snapshot();
    root.Clear();
    return 0;
}
