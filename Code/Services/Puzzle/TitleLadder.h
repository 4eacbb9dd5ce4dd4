#pragma once
// The thirteen ranks a player climbs with the share of the day's maximum score, from "Newbie" (level
// 0) to "Completionist" (level 12). Progress p belongs to the first rank whose upper bound it does not
// exceed; every bound and band width is single precision, as the ranks were tuned in it.
#include <array>
#include <string>

namespace Code::Services::Puzzle {

class TitleLadder {
public:
    static constexpr int LevelCount = 13;
    static constexpr int CompletionistLevel = 12;
    // Above this the puzzle counts as complete.
    static constexpr float CompletionistThreshold = 0.999f;

    static int GetAchievedLevel(float progress);
    static const std::string& GetTitle(float progress);
    static const std::string& TitleOfLevel(int level);
    // Where p stands within its rank's band, 0 to 1 (1 for the last rank).
    static float GetNormalizedProgress(float progress);
    // p × 100 in single precision, rounded to the nearest integer with halves to the even neighbour.
    static int RoundUpToPercentage(float progress);
};

} // namespace Code::Services::Puzzle
