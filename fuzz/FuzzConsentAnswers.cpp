// The consent answers file as a crash, a full disk or a hand edit may leave it: whatever it holds
// reads as answers or as none, never as an error.
#include "Sdk/Consent/ConsentStore.h"

#include <cstdint>
#include <filesystem>
#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / "tessary-fuzz-consent";
        std::filesystem::create_directories(path);
        return path;
    }();
    {
        std::ofstream file(folder / Sdk::Consent::ConsentStore::FileName, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Sdk::Consent::ConsentStore store(folder.string());
    store.Load();
    // A damaged file is set aside, never deleted: the fuzzer sweeps them, or they would pile up.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().filename() != Sdk::Consent::ConsentStore::FileName)
            std::filesystem::remove(entry.path(), error);
    return 0;
}
