/*
 * Turns text with one word per line into a sorted list without duplicates, beside a list of letter
 * masks. Both ways of loading end in the same parse, where MaskOf decides which lines count as
 * words; the others are dropped silently.
 */
#include "Server/WordList.h"

#include "Server/DataFile.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace Server {

WordList WordList::Load(const std::filesystem::path& file) {
    auto text = DataFile::Read(file);
    if (!text) {
        throw std::runtime_error("word list not found: " + file.string());
    }
    return FromText(*text);
}

WordList WordList::FromText(std::string_view text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (MaskOf(line)) {
            words.emplace_back(line);
        }
        // For a last line without a newline this lands past the end of the text, which ends the
        // loop.
        start = end + 1;
    }
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    WordList list;
    list._masks.reserve(words.size());
    for (const std::string& word : words) {
        // Built after sorting, so a mask and its word share an index. MaskOf accepted each word
        // above, so the result is never empty here.
        list._masks.push_back(*MaskOf(word));
    }
    list._words = std::move(words);
    return list;
}

std::optional<std::uint32_t> WordList::MaskOf(std::string_view word) {
    if (word.size() < MinimumLength) {
        return std::nullopt;
    }
    std::uint32_t mask = 0;
    for (char c : word) {
        if (c < 'a' || c > 'z') {
            return std::nullopt;
        }
        mask |= LetterBit(c);
    }
    if (std::popcount(mask) > MaximumDistinctLetters) {
        return std::nullopt;
    }
    return mask;
}

} // namespace Server
