/*
 * Tallies a word list in two passes, first collecting the distinct first letters and lengths that
 * become the axes and then counting each word into its cell, and separately groups words by their
 * first two letters.
 */
#include "Code/Services/Hint/Library/HintGrid.h"

#include <algorithm>
#include <map>
#include <set>

namespace Code::Services::Hint::Library {

namespace {
// The -1 for an absent item is what lets Count answer 0 for a letter or length outside the grid.
template <typename T> int IndexOf(const std::vector<T>& list, const T& item) {
    auto at = std::find(list.begin(), list.end(), item);
    return at == list.end() ? -1 : static_cast<int>(at - list.begin());
}
} // namespace

HintGrid HintGrid::Of(const std::vector<std::string>& words) {
    // The sets drop duplicates and keep their items sorted, which puts the rows in letter order
    // and the columns shortest first.
    std::set<std::string> letters;
    std::set<int> lengths;
    for (const auto& word : words)
        if (!word.empty()) {
            letters.insert(word.substr(0, 1));
            lengths.insert(static_cast<int>(word.size()));
        }
    HintGrid grid;
    grid.Letters = {letters.begin(), letters.end()};
    grid.Lengths = {lengths.begin(), lengths.end()};
    // The tables get their full size before any counting. For "lane", "learn" and "tale" the
    // letters are l and t, the lengths 4 and 5, the counts {1, 1} and {1, 0}, the row totals 2 and
    // 1, the column totals 2 and 1, and the total 3.
    grid.Counts.assign(grid.Letters.size(), std::vector<int>(grid.Lengths.size(), 0));
    grid.RowTotals.assign(grid.Letters.size(), 0);
    grid.ColumnTotals.assign(grid.Lengths.size(), 0);
    for (const auto& word : words) {
        if (word.empty())
            continue;
        // Every word's first letter and length are in the grid: the indices are never -1 here.
        const auto row = static_cast<std::size_t>(IndexOf(grid.Letters, word.substr(0, 1)));
        const auto column = static_cast<std::size_t>(IndexOf(grid.Lengths, static_cast<int>(word.size())));
        ++grid.Counts[row][column];
        ++grid.RowTotals[row];
        ++grid.ColumnTotals[column];
        ++grid.Total;
    }
    return grid;
}

int HintGrid::Count(const std::string& letter, int length) const {
    const int row = IndexOf(Letters, letter);
    const int column = IndexOf(Lengths, length);
    return row < 0 || column < 0 ? 0
                                 : Counts[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

std::vector<Beginning> Beginning::Of(const std::vector<std::string>& words) {
    // The map keeps its keys sorted, so the result needs no sort of its own: "lane", "late" and
    // "tale" give la 2, then ta 1.
    std::map<std::string, int> counts;
    for (const auto& word : words)
        if (word.size() >= 2)
            ++counts[word.substr(0, 2)];
    std::vector<Beginning> beginnings;
    for (const auto& [letters, count] : counts)
        beginnings.push_back({letters, count});
    return beginnings;
}

} // namespace Code::Services::Hint::Library
