#pragma once
// Counts of the words still to find, for players who want a nudge rather than the words: a grid by
// first letter (rows, a to z) and length (columns, shortest first) with the totals of each row and
// column and the grand total, and the two-letter beginnings with how many words start with each.
// Only letters and lengths that some word has get a row or a column.
#include <string>
#include <vector>

namespace Code::Services::Hint::Library {

struct HintGrid {
    std::vector<std::string> Letters; // one-letter strings, lower case
    std::vector<int> Lengths;
    std::vector<std::vector<int>> Counts; // [row][column]
    std::vector<int> RowTotals;
    std::vector<int> ColumnTotals;
    int Total = 0;

    static HintGrid Of(const std::vector<std::string>& words);
    // The count for a letter and a length, 0 where the grid has no such row or column.
    int Count(const std::string& letter, int length) const;
};

struct Beginning {
    std::string Letters; // the first two letters, lower case
    int Count = 0;

    bool operator==(const Beginning&) const = default;
    // In alphabetical order.
    static std::vector<Beginning> Of(const std::vector<std::string>& words);
};

} // namespace Code::Services::Hint::Library
