#pragma once
// StatsPopup: the player's statistics over every day played: days played, the current and longest
// streaks of consecutive game days, words and pangrams found, the best rank reached, and a chart of
// the rank reached on each of the last 30 days (a bar per day, its height the rank; a gap for a day
// without play, today on the right). Its share button shares the main screen's share text with a
// second line that tells the current streak. It follows the record while it is open.
#include "Code/Services/Stats/Library/StatsSummary.h"
#include "Code/UI/Library/Elements/ElementLookup.h"
#include "Code/UI/Library/Popups/ClosablePopupBase.h"
#include "Engine/Core/Event.h"
#include "Engine/UI/Elements/Label.h"

#include <string>

namespace Code::UI::Popups {

class StatsPopup : public Library::Popups::ClosablePopupBase {
public:
    static constexpr const char* StatsPlayed = "StatsPlayed";
    static constexpr const char* StatsCurrentStreak = "StatsCurrentStreak";
    static constexpr const char* StatsLongestStreak = "StatsLongestStreak";
    static constexpr const char* StatsWords = "StatsWords";
    static constexpr const char* StatsPangrams = "StatsPangrams";
    static constexpr const char* StatsBestRank = "StatsBestRank";
    static constexpr const char* StatsChart = "StatsChart";
    static constexpr const char* StatsShareButton = "StatsShareButton";
    static constexpr const char* ShareNoteLabel = "ShareNote";

    static constexpr const char* BarClass = "stats-bar";
    static constexpr const char* GapClass = "stats-bar--gap";         // a day without play
    static constexpr const char* UnknownClass = "stats-bar--unknown"; // played, rank not known
    static constexpr const char* TodayClass = "stats-bar--today";
    static constexpr const char* NoRankText = "–"; // before any day with a rank
    // Height of a known rank's bar, as a share of the chart: from a sliver (Newbie) to full.
    static float BarHeightPercent(int rank);

    // "StatsBar1" (29 days ago) … "StatsBar30" (today).
    static std::string BarName(int index) { return "StatsBar" + std::to_string(index + 1); }
    // The share's second line: "My current streak on Tessary: 5 days in a row." ("1 day").
    static std::string StreakLine(int days);

protected:
    void OnAdded() override;
    void OnRemoved() override;

private:
    void ShowStats();
    void DrawChart(Engine::UI::VisualElement& chart, const Services::Stats::Library::StatsSummary& summary);
    void OnShareClicked();

    Engine::UI::ElementRef<Engine::UI::Label> _played, _currentStreak, _longestStreak, _words, _pangrams,
        _bestRank;
    Engine::UI::ElementRef<> _chart;
    Engine::UI::ElementRef<Engine::UI::Label> _shareNote;
    Engine::ListenerToken _recordChangedToken = 0;
};

} // namespace Code::UI::Popups
