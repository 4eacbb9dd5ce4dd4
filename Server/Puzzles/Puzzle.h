#pragma once

#include <string>
#include <vector>

namespace Server {

// One day's puzzle as the puzzle endpoint sends it; letters and words in lower case.
struct Puzzle {
    std::string Id;
    std::string CenterLetter;
    std::vector<std::string> OuterLetters;
    std::vector<std::string> ValidWords;

    // {"Id":…,"CenterLetter":…,"OuterLetters":[…],"ValidWords":[…]}, compact, in that order.
    std::string ToJson() const;
};

} // namespace Server
