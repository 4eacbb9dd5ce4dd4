#pragma once
// RankShare: what a player shares of their rank, and the sending of it with the game's share link.
#include <string>

namespace Code::UI::Modals {

class RankShare {
public:
    // "I have achieved the title {title} ({percentage}%) on Tessary on {date} puzzle. Can you beat me?
    // Download now! " (with the trailing blank).
    static std::string Text(const std::string& title, int percentage, const std::string& date);
    // The text for the puzzle's progress now, on the current game day.
    static std::string TextForProgress();
    // Shares text with the share link; true when the platform put it on the clipboard (the player is
    // told so), false when a share sheet took it.
    static bool Send(const std::string& text);
};

} // namespace Code::UI::Modals
