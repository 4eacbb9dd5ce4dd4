#pragma once
// HintGridTab: the words still to find counted by first letter (rows) and length (columns), with the
// total of each row and column and the grand total ("HintGridTotal"). Cells are named after what they
// count: "HintGridCell-a-5", "HintGridRowTotal-a", "HintGridColumnTotal-5"; an empty cell shows "–".
#include "Code/UI/Modals/HintToolsPage.h"

#include <string>

namespace Code::UI::Modals {

class HintGridTab : public HintToolsPage {
public:
    static constexpr const char* HintGridTable = "HintGridTable";
    static constexpr const char* HintGridTotal = "HintGridTotal";
    static constexpr const char* HintGridPraise = "HintGridPraise";
    static constexpr const char* EmptyCellText = "–";
    static constexpr const char* TotalHeading = "Σ";

    static std::string CellName(const std::string& letter, int length);
    static std::string RowTotalName(const std::string& letter) { return "HintGridRowTotal-" + letter; }
    static std::string ColumnTotalName(int length) { return "HintGridColumnTotal-" + std::to_string(length); }

protected:
    void Fill(Engine::UI::VisualElement& root, bool remaining) override;
    const char* PraiseName() const override { return HintGridPraise; }
};

} // namespace Code::UI::Modals
