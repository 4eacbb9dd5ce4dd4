#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Server {

// Words a puzzle never uses. A list has one entry a line: a word blocks itself, a word ending in "*"
// blocks every word that begins with it; lines starting with "#", blank lines and lines that are no
// word of letters (phrases, punctuation: never an answer) are skipped. Letters are compared in lower case.
class Blocklist {
public:
    // The server's own lists, compiled in: Server/BlockedWords.txt (what a game for everyone never
    // shows) and Server/UnfamiliarWords.txt (forms a player would not call words).
    static Blocklist BuiltIn();
    // The comparatives a player counts as words (Server/CommonComparatives.txt, compiled in).
    static Blocklist CommonComparatives();
    static Blocklist FromText(std::string_view text);
    // Throws when the file is missing or unreadable.
    static Blocklist Load(const std::filesystem::path& file);

    void Add(const Blocklist& other);
    bool Blocks(std::string_view word) const;
    // Entries, words and "*" roots together.
    std::size_t Size() const { return _words.size() + _roots.size(); }

private:
    static std::string_view BuiltInText();
    static std::string_view UnfamiliarText();
    static std::string_view CommonComparativesText();

    std::set<std::string, std::less<>> _words;
    std::vector<std::string> _roots;
};

} // namespace Server
