#include "Server/Blocklist.h"

#include "Server/DataFile.h"

#include <algorithm>
#include <stdexcept>

namespace Server {

Blocklist Blocklist::BuiltIn() {
    static const Blocklist list = [] {
        Blocklist both = FromText(BuiltInText());
        both.Add(FromText(UnfamiliarText()));
        return both;
    }();
    return list;
}

Blocklist Blocklist::CommonComparatives() {
    static const Blocklist list = FromText(CommonComparativesText());
    return list;
}

Blocklist Blocklist::FromText(std::string_view text) {
    Blocklist list;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = std::min(text.find('\n', start), text.size());
        std::string entry(text.substr(start, end - start));
        start = end + 1;
        while (!entry.empty() && (entry.back() == '\r' || entry.back() == ' ' || entry.back() == '\t')) {
            entry.pop_back();
        }
        bool root = !entry.empty() && entry.back() == '*';
        if (root) {
            entry.pop_back();
        }
        bool word = !entry.empty() && std::all_of(entry.begin(), entry.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        });
        if (!word) {
            continue;
        }
        std::transform(entry.begin(), entry.end(), entry.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
        if (root) {
            list._roots.push_back(std::move(entry));
        } else {
            list._words.insert(std::move(entry));
        }
    }
    return list;
}

Blocklist Blocklist::Load(const std::filesystem::path& file) {
    auto text = DataFile::Read(file);
    if (!text) {
        throw std::runtime_error("blocked-word list not found: " + file.string());
    }
    return FromText(*text);
}

void Blocklist::Add(const Blocklist& other) {
    _words.insert(other._words.begin(), other._words.end());
    _roots.insert(_roots.end(), other._roots.begin(), other._roots.end());
}

bool Blocklist::Blocks(std::string_view word) const {
    if (_words.contains(word)) {
        return true;
    }
    return std::any_of(_roots.begin(), _roots.end(),
                       [word](const std::string& root) { return word.starts_with(root); });
}

} // namespace Server
