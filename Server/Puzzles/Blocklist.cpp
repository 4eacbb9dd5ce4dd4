/*
 * Parses line-based lists into three kinds of entry (plain words, exact forms and prefix roots)
 * and matches words against them in two ways. FromText does the parsing for the compiled-in lists
 * and for files, and Add merges one list into another. Blocks tests a word as it stands and knows
 * nothing of inflections. Reach covers those: it spells out the possible forms of each plain entry
 * and keeps the ones a given word list holds. A caller who wants a word and its inflections gone
 * therefore needs both.
 */
#include "Server/Puzzles/Blocklist.h"

#include "Server/Store/DataFile.h"

#include <algorithm>
#include <stdexcept>

namespace Server {

Blocklist Blocklist::BuiltIn() {
    // Parsed once, on the first call, and copied out on every call, so a caller can Add to its
    // copy without changing the shared one.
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

std::vector<std::vector<std::string>> Blocklist::SpellingVariants() {
    std::vector<std::vector<std::string>> groups;
    std::string_view text = SpellingVariantsText();
    std::size_t start = 0;
    while (start < text.size()) {
        // A last line without a newline makes find return npos; min turns that into the end of the
        // text, and start then passes the end and stops the loop.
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
            // Two spaces in a row give an empty piece, which is dropped.
            if (stop > at) {
                group.emplace_back(line.substr(at, stop - at));
            }
            at = stop + 1;
        }
        // A single spelling has nothing to be a variant of, so such a line gives no group.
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
        // Runs before the "*" test, so that a file with CRLF line ends or trailing blanks still
        // has its marker as the last character.
        while (!entry.empty() && (entry.back() == '\r' || entry.back() == ' ' || entry.back() == '\t')) {
            entry.pop_back();
        }
        bool root = !entry.empty() && entry.back() == '*';
        if (root) {
            entry.pop_back();
        }
        // The two markers do not combine: "=word*" counts as a root, keeps its "=" and then fails
        // the letter test below.
        bool exact = !root && !entry.empty() && entry.front() == '=';
        if (exact) {
            entry.erase(0, 1);
        }
        // Comments and blank lines drop out here too. So does a lone "*", which is empty by now;
        // as an empty root it would block every word.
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

void Blocklist::Add(const Blocklist& other) {
    _words.insert(other._words.begin(), other._words.end());
    _exact.insert(other._exact.begin(), other._exact.end());
    // Roots are a plain vector, so one that both lists hold is kept, and counted by Size, twice.
    _roots.insert(_roots.end(), other._roots.begin(), other._roots.end());
}

// Compares as is, so `word` must already be in lower case like the stored entries.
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

// A sibling form this much more used (in Zipf) than the listed one stays; a listed form the word list
// does not hold counts as used this little.
constexpr float SiblingZipfMargin = 1.0f;
constexpr float SiblingFloorZipf = 1.3f;

bool Vowel(char c) {
    return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u';
}

} // namespace

// Spells forms by rule without knowing which exist: "walk" also gives "walkked". That does no harm
// as long as the caller checks each form against a word list, as Reach does.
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
    // Doubles the final consonant whether or not the stress calls for it: "fag" gives "fagged" and
    // "fagging".
    if (!Vowel(last) && last != 'y' && last != 'w' && last != 'x') {
        forms.push_back(r + last + "ed");
        forms.push_back(r + last + "ing");
    }
    return forms;
}

// Tests the longer endings first, since "ying" also ends in "ing" and "ied" in "ed". "crying"
// gives "cried" and "cryed", "hided" gives "hiding"; like Inflections, it leaves unreal words for
// the caller to drop. The length limits keep short words from losing nearly everything to the
// suffix.
std::vector<std::string> Blocklist::Siblings(std::string_view form) {
    std::string word(form);
    auto stem = [&](std::size_t suffix) { return word.substr(0, word.size() - suffix); };
    if (word.size() > 5 && word.ends_with("ying")) {
        return {stem(4) + "ied", stem(3) + "ed"};
    }
    if (word.size() > 4 && word.ends_with("ied")) {
        return {stem(3) + "ying"};
    }
    if (word.size() > 4 && word.ends_with("ing")) {
        return {stem(3) + "ed"};
    }
    if (word.size() > 3 && word.ends_with("ed")) {
        return {stem(2) + "ing"};
    }
    return {};
}

std::unordered_set<std::string> Blocklist::Reach(const WordList& list) const {
    std::unordered_set<std::string> reached;
    auto add = [&](const std::string& word) {
        if (list.Contains(word)) {
            reached.insert(word);
        }
    };
    auto zipfOf = [&](const std::string& word) {
        // Binary search, so it relies on the list's words being sorted and on Zipfs running
        // parallel to them.
        auto at = std::lower_bound(list.Words().begin(), list.Words().end(), word);
        return at != list.Words().end() && *at == word
                   ? list.Zipfs()[static_cast<std::size_t>(at - list.Words().begin())]
                   : WordList::UnknownZipf;
    };
    // Exact entries and roots are left out: the first must not spread to other forms, and the
    // second already match theirs by prefix in Blocks.
    for (const std::string& entry : _words) {
        for (const std::string& form : Inflections(entry)) {
            add(form);
        }
        // A word too rare for the list counts as rarely used.
        float entryZipf = std::max(zipfOf(entry), SiblingFloorZipf);
        // Not a sibling players use far more than the entry ("hiding" for "hided", "balding" for
        // "balded"): that is a word of its own.
        for (const std::string& form : Siblings(entry)) {
            float zipf = zipfOf(form);
            // For an entry counted at the floor of 1.3, a sibling at 2.0 is reached and one at 2.5
            // stays. A sibling of unknown frequency is reached as well.
            if (zipf == WordList::UnknownZipf || zipf < entryZipf + SiblingZipfMargin) {
                add(form);
            }
        }
    }
    return reached;
}

} // namespace Server
