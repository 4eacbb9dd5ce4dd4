/*
 * Builds a sorted list of puzzle words with a letter mask, a level and a frequency for each, and
 * derives narrower lists from it. Load and LoadScowl both gather text and leave the parsing to
 * FromText; LoadScowl then walks the text again to note the levels. The four vectors run in
 * parallel, so an index means the same word in each of them. The filters return new lists and keep
 * the order, which the binary searches rely on.
 */
#include "Server/Puzzles/WordList.h"

#include "Server/Puzzles/WordFrequencies.h"
#include "Server/Store/DataFile.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <stdexcept>
#include <system_error>
#include <unordered_set>

namespace Server {

WordList WordList::Load(const std::filesystem::path& file) {
    auto text = DataFile::Read(file);
    if (!text) {
        throw std::runtime_error("word list not found: " + file.string());
    }
    return FromText(*text);
}

WordList WordList::LoadScowl(const std::filesystem::path& folder, int level) {
    if (level < LowestScowlLevel || level > HighestScowlLevel) {
        throw std::invalid_argument("the word level must be from " + std::to_string(LowestScowlLevel) +
                                    " to " + std::to_string(HighestScowlLevel) + ", not " +
                                    std::to_string(level));
    }
    const std::string missing = "the word lists of the Debian package scowl are missing from " +
                                folder.string() + " (install the package scowl: scripts/install-deps does)";
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error) {
        throw std::runtime_error(missing);
    }
    // Sorted, so the text and the words' order do not depend on the directory's order.
    std::vector<std::filesystem::path> files;
    bool english = false;
    for (const auto& entry : entries) {
        std::string name = entry.path().filename().string();
        for (std::string_view kind : {"english-words.", "american-words."}) {
            if (!name.starts_with(kind)) {
                continue;
            }
            // An english-words file above the requested level still shows that the package is
            // there; american-words files alone do not.
            english = english || kind.front() == 'e';
            int fileLevel = 0;
            const char* first = name.data() + kind.size();
            const char* last = name.data() + name.size();
            auto [end, parsed] = std::from_chars(first, last, fileLevel);
            // The whole rest of the name has to be a number, so "english-words.35" passes at level
            // 35 and "english-words.35.bak" does not.
            if (parsed == std::errc() && end == last && first != last && fileLevel <= level) {
                files.push_back(entry.path());
            }
        }
    }
    if (!english) {
        throw std::runtime_error(missing);
    }
    std::sort(files.begin(), files.end());
    std::string text;
    // Offsets are noted before each append: if the first file holds 100 bytes, its added newline
    // makes the second start at 101. That newline also keeps a last line without one from merging
    // with the next file's first word.
    std::vector<std::pair<std::size_t, std::uint8_t>> levelStarts; // text offset -> that file's level
    for (const auto& file : files) {
        auto part = DataFile::Read(file);
        if (part) {
            std::string name = file.filename().string();
            levelStarts.emplace_back(text.size(),
                                     static_cast<std::uint8_t>(std::stoi(name.substr(name.rfind('.') + 1))));
            text += *part;
            text += '\n';
        }
    }
    // The lists' encoding (UTF-8 or ISO-8859-1) does not matter: words with other letters than a-z are
    // skipped anyway.
    WordList list = FromText(text);
    // Zero marks a word whose level is not set yet, so the first file to list it sets the level
    // and a later one can just lower it: a word in files of level 35 and 20 ends with 20.
    std::vector<std::uint8_t> levels(list._words.size(), 0);
    for (std::size_t f = 0; f < levelStarts.size(); ++f) {
        std::size_t end = f + 1 < levelStarts.size() ? levelStarts[f + 1].first : text.size();
        std::string_view part =
            std::string_view(text).substr(levelStarts[f].first, end - levelStarts[f].first);
        std::size_t start = 0;
        while (start < part.size()) {
            std::size_t stop = std::min(part.find('\n', start), part.size());
            std::string_view line = part.substr(start, stop - start);
            if (!line.empty() && line.back() == '\r') {
                line.remove_suffix(1);
            }
            auto at = std::lower_bound(list._words.begin(), list._words.end(), line);
            if (at != list._words.end() && *at == line) {
                std::uint8_t& wordLevel = levels[static_cast<std::size_t>(at - list._words.begin())];
                if (wordLevel == 0 || levelStarts[f].second < wordLevel) {
                    wordLevel = levelStarts[f].second;
                }
            }
            start = stop + 1;
        }
    }
    list._levels = std::move(levels);
    return list;
}

void WordList::Append(const WordList& from, std::size_t index) {
    _words.push_back(from._words[index]);
    _masks.push_back(from._masks[index]);
    _levels.push_back(from._levels[index]);
    _zipfs.push_back(from._zipfs[index]);
}

bool WordList::Contains(std::string_view word) const {
    return std::binary_search(_words.begin(), _words.end(), word);
}

WordList WordList::WithFrequencies(const WordFrequencies& frequencies) const {
    WordList list = *this;
    for (std::size_t i = 0; i < list._words.size(); ++i) {
        // A word without a count gets the value of a zero count here, so UnknownZipf remains the
        // mark of a list that has not been through this step.
        list._zipfs[i] = static_cast<float>(frequencies.Zipf(list._words[i]));
    }
    return list;
}

WordList WordList::Without(const WordFilter& blocked) const {
    // Reach is asked once about the whole list, before anything is removed, so its answer does not
    // depend on the order of the words.
    auto reached = blocked.Reach(*this);
    return Where([&](std::size_t i) { return !blocked.Blocks(_words[i]) && !reached.contains(_words[i]); });
}

WordList WordList::WithoutComparatives(const WordFilter& common) const {
    // Blocks means "is listed" here: a word in `common` is kept, the reverse of its effect in
    // Without. _comparatives can be searched this way because FromText fills it from sorted words
    // and Where copies it whole.
    return Where([&](std::size_t i) {
        return !std::binary_search(_comparatives.begin(), _comparatives.end(), _words[i]) ||
               common.Blocks(_words[i]);
    });
}

WordList WordList::FromText(std::string_view text) {
    std::vector<std::string> words;
    // Every line, qualifying or not: a superlative often has more distinct letters than a puzzle.
    std::unordered_set<std::string_view> lines;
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
        // The set holds views into `text` and not copies, so it must not outlive this call.
        lines.insert(line);
        if (MaskOf(line)) {
            words.emplace_back(line);
        }
        start = end + 1;
    }
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    WordList list;
    list._masks.reserve(words.size());
    for (const std::string& word : words) {
        list._masks.push_back(*MaskOf(word));
    }
    list._levels.assign(words.size(), 0);
    list._zipfs.assign(words.size(), UnknownZipf);
    // Four letters count too: "weer" ("weest") is as much a form made by rule as "properer".
    for (const std::string& word : words) {
        // For "brighter" the lookup is "bright" + "est"; "brightest" has eight distinct letters
        // and is no puzzle word, yet it is found among the lines.
        if (word.size() >= 4 && word.ends_with("er") &&
            lines.contains(word.substr(0, word.size() - 2) + "est")) {
            list._comparatives.push_back(word);
        }
    }
    list._words = std::move(words);
    return list;
}

std::optional<std::uint32_t> WordList::MaskOf(std::string_view word) {
    if (word.size() < MinimumLength) {
        return std::nullopt;
    }
    // The mask records which letters occur and not how often: "face" sets bits 0, 2, 4 and 5,
    // which is 53, and "abba" sets just two bits.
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
