#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace Server {

class WordFrequencies;
class WordList;

// What a list may be cleared of (a blocklist): the words it names itself, and the further words of a
// given list that it reaches (forms it weighs by how much the list says players use them).
class WordFilter {
public:
    virtual bool Blocks(std::string_view word) const = 0;
    virtual std::unordered_set<std::string> Reach(const WordList& list) const = 0;

protected:
    ~WordFilter() = default;
};

// The words puzzles are made of: lower-case a-z words of four or more letters that use at most seven
// distinct letters, each with its letter set as a 26-bit mask (bit 0 = a). Sorted, no duplicates.
class WordList {
public:
    static constexpr std::size_t MinimumLength = 4;
    static constexpr int MaximumDistinctLetters = 7;

    // One word a line (a dictionary such as /usr/share/dict/american-english); other lines are skipped.
    static WordList Load(const std::filesystem::path& file);
    static WordList FromText(std::string_view text);
    // The lists of Debian's scowl package in `folder` (english-words.N and american-words.N) of every
    // level N up to `level`: 10 holds the most common words, 95 the rarest. Throws, naming the package,
    // when the lists are not there.
    // Each word keeps the lowest level that lists it (Levels()).
    static WordList LoadScowl(const std::filesystem::path& folder, int level);
    static constexpr int LowestScowlLevel = 10;
    static constexpr int HighestScowlLevel = 95;

    // This list without the words `blocked` blocks, with the inflections and sibling forms its entries
    // reach in this list (comparatives go first: the result knows none).
    WordList Without(const WordFilter& blocked) const;
    // Each word's Zipf value from `frequencies` (Zipfs()).
    WordList WithFrequencies(const WordFrequencies& frequencies) const;
    // The words for which `keep(index)` holds, with their levels and frequencies (and the text's
    // comparatives).
    template <typename Keep> WordList Where(Keep&& keep) const {
        WordList kept;
        kept._comparatives = _comparatives;
        for (std::size_t i = 0; i < _words.size(); ++i) {
            if (keep(i)) {
                kept.Append(*this, i);
            }
        }
        return kept;
    }
    // This list without the comparatives that the dictionary lists make by rule: a word ending in "er"
    // whose superlative ("properer", "properest") was in the text it was read from, unless `common`
    // lists it ("colder", and look-alikes such as "number").
    WordList WithoutComparatives(const WordFilter& common) const;
    // The words that read as comparatives, sorted.
    const std::vector<std::string>& Comparatives() const { return _comparatives; }

    // The letter set of a word, or nullopt when the word does not qualify.
    static std::optional<std::uint32_t> MaskOf(std::string_view word);
    static std::uint32_t LetterBit(char letter) { return 1u << (letter - 'a'); }

    const std::vector<std::string>& Words() const { return _words; }
    const std::vector<std::uint32_t>& Masks() const { return _masks; }
    // The scowl level of each word (0 for a plain list).
    const std::vector<std::uint8_t>& Levels() const { return _levels; }
    // The Zipf value of each word, or UnknownZipf before WithFrequencies.
    const std::vector<float>& Zipfs() const { return _zipfs; }
    static constexpr float UnknownZipf = -1;
    bool Contains(std::string_view word) const;

private:
    void Append(const WordList& from, std::size_t index);

    std::vector<std::string> _words;
    std::vector<std::uint32_t> _masks;
    std::vector<std::uint8_t> _levels;
    std::vector<float> _zipfs;
    std::vector<std::string> _comparatives;
};

} // namespace Server
