/*
 * Shows the player's statistics and keeps them current while the popup is drawn. OnAdded looks up
 * the elements, subscribes ShowStats to the record's change event and draws once; each later
 * change redraws the labels and the chart from a fresh summary, until OnRemoved ends the
 * subscription. Sharing reads the streak anew at the click. Without a stats service the popup
 * shows an empty summary and shares a streak of 0.
 */
#include "Code/UI/Popups/StatsPopup.h"

#include "Code/Services/Puzzle/TitleLadder.h"
#include "Code/Services/Stats/StatsService.h"
#include "Code/UI/Modals/MenuModal.h"
#include "Code/UI/Modals/RankShare.h"

namespace Code::UI::Popups {

using Engine::UI::Label;
using Engine::UI::Length;
using Engine::UI::VisualElement;
using Library::Elements::RequireRef;
using Services::Puzzle::TitleLadder;
using Services::Stats::StatsService;
using Services::Stats::Library::StatsSummary;

namespace {
constexpr const char* Screen = "statistics popup";
} // namespace

// Ranks start at 0, so one is added to give the lowest a visible bar: with thirteen levels, rank 0
// gives about 7.7, rank 5 about 46.2 and rank 12 exactly 100.
float StatsPopup::BarHeightPercent(int rank) {
    return 100.0f * static_cast<float>(rank + 1) / static_cast<float>(TitleLadder::LevelCount);
}

// Only 1 takes the singular; 0 reads "0 days".
std::string StatsPopup::StreakLine(int days) {
    return "My current streak on Tessary: " + std::to_string(days) + (days == 1 ? " day" : " days") +
           " in a row.";
}

void StatsPopup::OnAdded() {
    auto& root = *Instance();
    _played = RequireRef<Label>(root, StatsPlayed, Screen);
    _currentStreak = RequireRef<Label>(root, StatsCurrentStreak, Screen);
    _longestStreak = RequireRef<Label>(root, StatsLongestStreak, Screen);
    _words = RequireRef<Label>(root, StatsWords, Screen);
    _pangrams = RequireRef<Label>(root, StatsPangrams, Screen);
    _bestRank = RequireRef<Label>(root, StatsBestRank, Screen);
    _chart = RequireRef(root, StatsChart, Screen);
    Bindings().Bind(Library::Elements::Require<Engine::UI::Button>(root, StatsShareButton, Screen),
                    [this] { OnShareClicked(); });
    if (auto* note = root.Q<Label>(ShareNoteLabel))
        _shareNote = Engine::UI::MakeRef(*note);
    // Subscribed after the lookups, because ShowStats writes to the labels without testing their
    // references.
    if (auto* stats = StatsService::Instance())
        _recordChangedToken = stats->RecordChanged.Add([this] { ShowStats(); });
    ShowStats();
    ClosablePopupBase::OnAdded();
}

void StatsPopup::OnRemoved() {
    // The listener captures this popup, so it must not outlast the popup's time on screen.
    if (auto* stats = StatsService::Instance())
        stats->RecordChanged.Remove(_recordChangedToken);
    ClosablePopupBase::OnRemoved();
}

void StatsPopup::ShowStats() {
    auto* stats = StatsService::Instance();
    const StatsSummary summary = stats ? stats->GetSummary() : StatsSummary{};
    _played->SetText(std::to_string(summary.Played));
    _currentStreak->SetText(std::to_string(summary.CurrentStreak));
    _longestStreak->SetText(std::to_string(summary.LongestStreak));
    _words->SetText(std::to_string(summary.Words));
    _pangrams->SetText(std::to_string(summary.Pangrams));
    // A best rank of 0 is still a rank and shows its title; only an absent one shows the dash.
    _bestRank->SetText(summary.BestRank ? TitleLadder::TitleOfLevel(*summary.BestRank) : NoRankText);
    if (auto* chart = _chart.Get())
        DrawChart(*chart, summary);
}

void StatsPopup::DrawChart(VisualElement& chart, const StatsSummary& summary) {
    // Each record change draws the chart again, so the old bars go first; otherwise they would
    // pile up.
    chart.Clear();
    for (int i = 0; i < StatsSummary::ChartDays; ++i) {
        auto bar = std::make_unique<VisualElement>();
        bar->SetName(BarName(i));
        bar->AddClass(BarClass);
        // Bars are added oldest first, which makes the last index today.
        if (i == StatsSummary::ChartDays - 1)
            bar->AddClass(TodayClass);
        const auto slot = static_cast<std::size_t>(i);
        // The order of the tests matters: whether the day was played is settled before its rank is
        // looked at, and the rank is read only once it is known to be there. Gap and unknown bars
        // get no height here, so their size is left to their classes.
        if (!summary.ChartPlayed[slot])
            bar->AddClass(GapClass);
        else if (!summary.Chart[slot])
            bar->AddClass(UnknownClass);
        else
            bar->Style().SetHeight(Length::Percent(BarHeightPercent(*summary.Chart[slot])));
        chart.Add(std::move(bar));
    }
}

void StatsPopup::OnShareClicked() {
    auto* stats = StatsService::Instance();
    const auto text = Modals::RankShare::TextForProgress() + "\n" +
                      StreakLine(stats ? stats->GetSummary().CurrentStreak : 0);
    const bool copied = Modals::RankShare::Send(text);
    if (auto* note = _shareNote.Get(); note && copied)
        note->SetText(Modals::MenuModal::ClipboardMessage);
}

} // namespace Code::UI::Popups
