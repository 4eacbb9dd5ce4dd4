/*
 * Turns a progress fraction into a rank, its title and a position inside the rank's band. One
 * table of bounds drives this: GetAchievedLevel searches it, and GetTitle and
 * GetNormalizedProgress both start from the level found, so they agree on where a band ends.
 */
#include "Code/Services/Puzzle/TitleLadder.h"

#include <algorithm>
#include <cmath>

namespace Code::Services::Puzzle {

namespace {
struct Rank {
    const char* Title;
    float UpperBound; // the last rank has none
};

// Bounds must rise from row to row, because the search stops at the first match. The final 0.0f is
// never read.
constexpr std::array<Rank, TitleLadder::LevelCount> Ranks{{
    {"Newbie", 0.02f},
    {"Dynamic", 0.05f},
    {"Radiant", 0.1f},
    {"Zestful", 0.15f},
    {"Versatile", 0.2f},
    {"Prodigious", 0.3f},
    {"Quality", 0.4f},
    {"Astute", 0.5f},
    {"Wise", 0.6f},
    {"Gifted", 0.7f},
    {"Brains", 0.85f},
    {"Heroic", TitleLadder::CompletionistThreshold},
    {"Completionist", 0.0f},
}};

const std::array<std::string, TitleLadder::LevelCount>& Titles() {
    static const auto titles = [] {
        std::array<std::string, TitleLadder::LevelCount> t;
        for (size_t i = 0; i < Ranks.size(); ++i)
            t[i] = Ranks[i].Title;
        return t;
    }();
    return titles;
}
} // namespace

int TitleLadder::GetAchievedLevel(float progress) {
    // Negative progress lands on level 0. NaN fails each comparison and so comes out as
    // Completionist.
    for (int level = 0; level < CompletionistLevel; ++level)
        if (progress <= Ranks[static_cast<std::size_t>(level)].UpperBound)
            return level;
    return CompletionistLevel;
}

const std::string& TitleLadder::TitleOfLevel(int level) {
    return Titles()[static_cast<size_t>(std::clamp(level, 0, CompletionistLevel))];
}

const std::string& TitleLadder::GetTitle(float progress) {
    return TitleOfLevel(GetAchievedLevel(progress));
}

float TitleLadder::GetNormalizedProgress(float progress) {
    const int level = GetAchievedLevel(progress);
    // Has to come before the table lookup, as the last rank has no bound to take a width from.
    if (level == CompletionistLevel)
        return 1.0f;
    const auto at = static_cast<std::size_t>(level); // 0 up to the last rank below completionist
    const float start = at == 0 ? 0.0f : Ranks[at - 1].UpperBound;
    // Progress 0.25 is level 5, whose band starts at 0.2 and is 0.1 wide, which gives about 0.5.
    const float width = Ranks[at].UpperBound - start;
    return std::clamp((progress - start) / width, 0.0f, 1.0f);
}

int TitleLadder::RoundUpToPercentage(float progress) {
    // 0.125 becomes 12.5 and then 12, while 0.375 becomes 37.5 and then 38.
    const float percent = progress * 100.0f;
    // nearbyint follows the rounding mode; the game never changes it from to-nearest-even.
    return static_cast<int>(std::nearbyint(percent));
}

} // namespace Code::Services::Puzzle
