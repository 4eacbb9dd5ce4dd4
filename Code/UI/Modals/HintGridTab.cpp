/*
 * Builds the table of remaining words afresh from one grid taken from the hint service. Fill adds
 * a heading row, a row for each letter and a row of totals, using AddRow and AddCell for the
 * elements and their style classes. Every row has the same number of cells, which keeps the
 * columns aligned.
 */
#include "Code/UI/Modals/HintGridTab.h"

#include "Code/Services/Hint/HintService.h"
#include "Code/UI/Library/Elements/ElementLookup.h"
#include "Code/Util/StringUtils.h"
#include "Engine/UI/Elements/Label.h"

namespace Code::UI::Modals {

using Engine::UI::Label;
using Engine::UI::VisualElement;

namespace {

VisualElement& AddRow(VisualElement& table, const char* rowClass) {
    auto row = std::make_unique<VisualElement>();
    row->AddClass("hint-grid__row");
    row->AddClass(rowClass);
    return table.Add(std::move(row));
}

// Cells left without a name are the headings and the corner; counts and totals get one so that
// they can be looked up.
Label& AddCell(VisualElement& row, const std::string& text, const char* cellClass,
               const std::string& name = "") {
    auto cell = std::make_unique<Label>(text);
    cell->AddClass("hint-grid__cell");
    cell->AddClass(cellClass);
    if (!name.empty())
        cell->SetName(name);
    return row.Add(std::move(cell));
}

// Used for the inner counts only: a zero there becomes the dash, while a total of zero would read
// "0".
std::string CountText(int count) {
    return count == 0 ? HintGridTab::EmptyCellText : std::to_string(count);
}

} // namespace

std::string HintGridTab::CellName(const std::string& letter, int length) {
    return "HintGridCell-" + letter + "-" + std::to_string(length);
}

// The flag is not needed here: the table is rebuilt from the grid either way.
void HintGridTab::Fill(VisualElement& root, bool) {
    auto& table = Library::Elements::Require(root, HintGridTable, "hint grid");
    table.Clear();
    const auto grid = Services::Hint::HintService::Instance()->GetRemainingGrid();

    auto& heading = AddRow(table, "hint-grid__row--heading");
    // With lengths 5 and 6 the heading is corner, 5, 6, Σ: four cells, as in the rows below.
    AddCell(heading, "", "hint-grid__cell--corner");
    for (int length : grid.Lengths)
        AddCell(heading, std::to_string(length), "hint-grid__cell--heading");
    AddCell(heading, TotalHeading, "hint-grid__cell--heading");

    // Counts is read by letter index, then length index; RowTotals runs parallel to Letters and
    // ColumnTotals to Lengths.
    for (size_t r = 0; r < grid.Letters.size(); ++r) {
        const auto& letter = grid.Letters[r];
        auto& row = AddRow(table, "hint-grid__row--letter");
        AddCell(row, Util::StringUtils::ToUpper(letter), "hint-grid__cell--letter");
        for (size_t c = 0; c < grid.Lengths.size(); ++c)
            AddCell(row, CountText(grid.Counts[r][c]), "hint-grid__cell--count",
                    CellName(letter, grid.Lengths[c]));
        AddCell(row, std::to_string(grid.RowTotals[r]), "hint-grid__cell--total", RowTotalName(letter));
    }

    auto& totals = AddRow(table, "hint-grid__row--totals");
    AddCell(totals, TotalHeading, "hint-grid__cell--heading");
    for (size_t c = 0; c < grid.Lengths.size(); ++c)
        AddCell(totals, std::to_string(grid.ColumnTotals[c]), "hint-grid__cell--total",
                ColumnTotalName(grid.Lengths[c]));
    AddCell(totals, std::to_string(grid.Total), "hint-grid__cell--grand", HintGridTotal);
}

} // namespace Code::UI::Modals
