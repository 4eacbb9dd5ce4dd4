/*
 * Turns line-based word lists into a matcher for words a puzzle must not use, and works out
 * related verb and plural forms. FromText is the parser behind every Blocklist made here, whether
 * the text is compiled in or read by Load. It sorts entries into prefix roots, exact words and
 * plain words, all in lower case. Blocks consults all three kinds, while Reach starts from the
 * plain words alone and keeps only the derived forms that a given WordList contains.
 */
#include "Server/Blocklist.h"

#include "Server/DataFile.h"
#include "Server/WordList.h"

#include <algorithm>
#include <stdexcept>

namespace Server {

// The merged list is built once, on the first call, and each caller gets its own copy, so a later
// Add on the result leaves the shared one unchanged.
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

// Each line becomes one group, split at spaces: "grey gray" gives {"grey", "gray"}. Groups of
// fewer than two words are dropped, since a lone spelling has no variant.
std::vector<std::vector<std::string>> Blocklist::SpellingVariants() {
    std::vector<std::vector<std::string>> groups;
    std::string_view text = SpellingVariantsText();
    std::size_t start = 0;
    while (start < text.size()) {
        // Without a final newline, find returns npos and min turns it into the text's size, so the
        // last line is still read and the next start ends the loop.
        std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty() || line.front() == '#') {
            continue;
        }
        std::vector<std::string> group;
        std::size_t at = 0;
        while (at < line.size()) {
            std::size_t stop = std::min(line.find(' ', at), line.size());
            if (stop > at) {
                group.emplace_back(line.substr(at, stop - at));
            }
            at = stop + 1;
        }
        if (group.size() >= 2) {
            groups.push_back(std::move(group));
        }
    }
    return groups;
}

Blocklist Blocklist::FromText(std::string_view text) {
    Blocklist list;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = std::min(text.find('\n', start), text.size());
        std::string entry(text.substr(start, end - start));
        start = end + 1;
        // Trailing blanks and the "\r" of Windows line ends go first; otherwise the "*" would not
        // be the last character and a root would be rejected as no word.
        while (!entry.empty() && (entry.back() == '\r' || entry.back() == ' ' || entry.back() == '\t')) {
            entry.pop_back();
        }
        bool root = !entry.empty() && entry.back() == '*';
        if (root) {
            entry.pop_back();
        }
        bool exact = !root && !entry.empty() && entry.front() == '=';
        if (exact) {
            entry.erase(0, 1);
        }
        // By now the markers are gone, so "Foo*" is tested as "Foo". A lone "*" or "=" is left
        // empty and is skipped like a comment or a phrase.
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
        } else if (exact) {
            // An exact entry blocks its own spelling just as a plain one does, but Reach never
            // derives other forms from it.
            list._exact.insert(std::move(entry));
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

// The sets drop duplicates, while the roots may repeat; a repeated root costs a comparison but
// changes no answer.
void Blocklist::Add(const Blocklist& other) {
    _words.insert(other._words.begin(), other._words.end());
    _exact.insert(other._exact.begin(), other._exact.end());
    _roots.insert(_roots.end(), other._roots.begin(), other._roots.end());
}

// The comparison is by exact character and entries are stored in lower case, so the word must be
// passed in lower case.
bool Blocklist::Blocks(std::string_view word) const {
    if (_words.contains(word) || _exact.contains(word)) {
        return true;
    }
    return std::any_of(_roots.begin(), _roots.end(),
                       [word](const std::string& root) { return word.starts_with(root); });
}

} // namespace Server

namespace Server {

namespace {

bool Vowel(char c) {
    return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u';
}

} // namespace

// Applies spelling rules without knowing the word, so many results are no real words: "stop"
// yields "stoped" as well as "stopped". Reach filters them through its word list.
std::vector<std::string> Blocklist::Inflections(std::string_view root) {
    std::string r(root);
    std::vector<std::string> forms = {r + "s", r + "es", r + "ed", r + "ing"};
    if (r.empty()) {
        return forms;
    }
    char last = r.back();
    if (last == 'e') {
        forms.push_back(r + "d");
        forms.push_back(r.substr(0, r.size() - 1) + "ing");
    }
    if (last == 'y') {
        forms.push_back(r.substr(0, r.size() - 1) + "ies");
        forms.push_back(r.substr(0, r.size() - 1) + "ied");
    }
    if (!Vowel(last) && last != 'y' && last != 'w' && last != 'x') {
        forms.push_back(r + last + "ed");
        forms.push_back(r + last + "ing");
    }
    return forms;
}

// Runs the rules backwards and returns every candidate: "stopped" gives "stopp", "stoppe" and
// "stop"; "carried" gives "carri", "carrie" and "carry". The caller must pick out the real words.
std::vector<std::string> Blocklist::VerbRoots(std::string_view form) {
    std::vector<std::string> roots;
    for (std::string_view suffix : {"ing", "ed"}) {
        // At least two letters must remain before the suffix, so "red" gives no roots and
        // stem.back() below always has a character to read.
        if (form.size() <= suffix.size() + 1 || !form.ends_with(suffix)) {
            continue;
        }
        std::string stem(form.substr(0, form.size() - suffix.size()));
        roots.push_back(stem);
        roots.push_back(stem + "e");
        if (stem.size() >= 2 && stem.back() == stem[stem.size() - 2]) {
            roots.push_back(stem.substr(0, stem.size() - 1));
        }
        if (suffix == "ed" && stem.back() == 'i') {
            roots.push_back(stem.substr(0, stem.size() - 1) + "y");
        }
    }
    return roots;
}

// For the entry "baking", the candidate root "bake" leads on to "baked", but neither "bake" nor
// "bakes" is added by that route. The result can include the entry itself.
std::unordered_set<std::string> Blocklist::Reach(const WordList& list) const {
    std::unordered_set<std::string> reached;
    auto add = [&](const std::string& word) {
        if (list.Contains(word)) {
            reached.insert(word);
        }
    };
    for (const std::string& entry : _words) {
        for (const std::string& form : Inflections(entry)) {
            add(form);
        }
        for (const std::string& root : VerbRoots(entry)) {
            // A candidate that is no listed word, such as "bak" from "baking", is dropped before
            // it can produce further forms.
            if (!list.Contains(root)) {
                continue;
            }
            // Only the root's forms of the entry's kind: its -ing and -ed forms, not its plural.
            for (const std::string& form : Inflections(root)) {
                if (form.ends_with("ing") || form.ends_with("ed")) {
                    add(form);
                }
            }
        }
    }
    return reached;
}

} // namespace Server
