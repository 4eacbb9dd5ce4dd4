// Stylesheets and inline styles: any text parses or fails with a LoadError, never anything else.
#include "Engine/UI/Base/LoadError.h"
#include "Engine/UI/Style/StyleSheet.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        Engine::UI::StyleSheet::Parse(text, "fuzz.css");
    } catch (const Engine::UI::LoadError&) {
    }
    try {
        Engine::UI::StyleSheet::ParseInline(text, "fuzz.ui.xml", 1);
    } catch (const Engine::UI::LoadError&) {
    }
    return 0;
}
