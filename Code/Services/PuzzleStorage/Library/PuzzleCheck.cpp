/*
 * Validates a puzzle in one pass and returns the first problem found. The order matters: the
 * centre and outer letters are checked while they are gathered into a 26-entry table, and that
 * finished table is what WordProblem then tests each word against.
 */
#include "Code/Services/PuzzleStorage/Library/PuzzleCheck.h"

#include "Code/Services/PuzzleStorage/Library/PuzzleId.h"

#include <algorithm>

namespace Code::Services::PuzzleStorage::Library {

namespace {
// The size test comes first, so an empty string is never indexed and a multi-byte character is
// refused.
bool IsLetter(const std::string& s) {
    return s.size() == 1 && s[0] >= 'a' && s[0] <= 'z';
}

// What is wrong with word for the letters (a set of 'a'..'z') and centre, or "".
std::string WordProblem(const std::string& word, const bool (&letters)[26], char centre) {
    if (word.size() < PuzzleCheck::MinWordLength || word.size() > PuzzleCheck::MaxWordLength)
        return "a word of " + std::to_string(word.size()) + " letters";
    // The range test guards the index: only 'a' to 'z' reach the table, as 0 to 25. Letters may
    // repeat within a word.
    for (char c : word)
        if (c < 'a' || c > 'z' || !letters[c - 'a'])
            return "a word with letters not of the day";
    if (word.find(centre) == std::string::npos)
        return "a word without the centre letter";
    return "";
}
} // namespace

std::string PuzzleCheck::Problem(const Puzzle& puzzle) {
    if (!puzzle.Id || !PuzzleId::IsWellFormed(*puzzle.Id))
        return "no id of the puzzle-id form";
    if (!puzzle.CenterLetter || !IsLetter(*puzzle.CenterLetter))
        return "no centre letter a-z";
    if (!puzzle.OuterLetters || puzzle.OuterLetters->size() != OuterLetterCount)
        return "not six outer letters";
    bool letters[26] = {};
    // Marking the centre before the loop makes an outer letter equal to it count as a duplicate
    // too.
    letters[(*puzzle.CenterLetter)[0] - 'a'] = true;
    for (const auto& letter : *puzzle.OuterLetters) {
        if (!IsLetter(letter))
            return "an outer letter that is not one letter a-z";
        if (letters[letter[0] - 'a'])
            return "a letter twice";
        letters[letter[0] - 'a'] = true;
    }
    if (!puzzle.ValidWords || puzzle.ValidWords->empty())
        return "no valid words";
    // Tested before the loop, so an oversized list is refused without reading its words.
    if (puzzle.ValidWords->size() > MaxValidWords)
        return "more than " + std::to_string(MaxValidWords) + " valid words";
    for (const auto& word : *puzzle.ValidWords)
        if (auto problem = WordProblem(word, letters, (*puzzle.CenterLetter)[0]); !problem.empty())
            return problem;
    return "";
}

} // namespace Code::Services::PuzzleStorage::Library
