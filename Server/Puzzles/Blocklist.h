#pragma once

#include "Server/Puzzles/WordList.h"

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace Server {

// Words a puzzle never uses. A list has one entry a line: a word blocks itself and, in a word list,
// every inflection of it (Reach); "=word" blocks that one form only (for a sense that lives in one form,
// "=dogging", where the root is an everyday word); a word ending in "*" blocks every word that begins
// with it; lines starting with "#", blank lines and lines that are no word of letters (phrases,
// punctuation: never an answer) are skipped. Letters are compared in lower case.
class Blocklist final : public WordFilter {
public:
    // The server's own lists, compiled in: Server/Puzzles/BlockedWords.txt (what a game for everyone never
    // shows) and Server/Puzzles/UnfamiliarWords.txt (forms a player would not call words).
    static Blocklist BuiltIn();
    // The comparatives a player counts as words (Server/Puzzles/CommonComparatives.txt, compiled in).
    static Blocklist CommonComparatives();
    // Groups of spellings of one word ("mama mamma"), one group a line (Server/Puzzles/SpellingVariants.txt,
    // compiled in): a day shows only the one players use most.
    static std::vector<std::vector<std::string>> SpellingVariants();
    static Blocklist FromText(std::string_view text);
    // Throws when the file is missing or unreadable.
    static Blocklist Load(const std::filesystem::path& file);

    void Add(const Blocklist& other);
    // Whether an entry names `word` itself (as a word, a "=" form or a root).
    bool Blocks(std::string_view word) const override;
    // The words of `list` that the plain entries reach beyond themselves: the entry's inflections
    // (cripple: cripples, crippled, crippling; fag: fags, fagged, fagging), and for an -ing or -ed
    // entry its sibling, the other of the two ("wantoning": wantoned; the root "wanton" itself stays,
    // as "deed" stays for "deeding"), unless players use the sibling far more ("hided": hiding).
    std::unordered_set<std::string> Reach(const WordList& list) const override;
    // The inflections of `root` by the rules of English spelling: +s/+es, +ed/+d, +ing, with a doubled
    // final consonant, a dropped final e, y turned into ie/i.
    static std::vector<std::string> Inflections(std::string_view root);
    // The -ed form of an -ing form and back (hatting: hatted; cried: crying).
    static std::vector<std::string> Siblings(std::string_view form);
    // Entries, words and "*" roots together.
    std::size_t Size() const { return _words.size() + _exact.size() + _roots.size(); }

private:
    static std::string_view BuiltInText();
    static std::string_view UnfamiliarText();
    static std::string_view CommonComparativesText();
    static std::string_view SpellingVariantsText();

    std::set<std::string, std::less<>> _words;
    std::set<std::string, std::less<>> _exact; // "=" entries: not inflected
    std::vector<std::string> _roots;
};

} // namespace Server
