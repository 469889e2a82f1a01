/*
 * Keeps grid rows as vectors of cells, with column widths and edit buttons in separate vectors.
 * Cell access goes through cell(), which checks the row in line() and then the column in
 * checkCol() before indexing. The vectors must agree with cols_, so layOut replaces them together.
 */
#include "tradewindow/views/TradeViewGrid.h"

#include "platform/BasicError.h"

namespace zentor::views {

MemoryTradeGrid::MemoryTradeGrid(int rows, int cols) : widths_(cols, 0), buttons_(cols, false), cols_(cols) {
    setRows(rows);
}

void MemoryTradeGrid::layOut(const std::vector<QString>& headers) {
    cols_ = static_cast<int>(headers.size());
    widths_.assign(headers.size(), 0);
    buttons_.assign(headers.size(), false);
    // Dropping the old rows first keeps row 0 from carrying its earlier height, colours or hidden
    // flag into the new header; cols_ is already set, as setRows sizes the cells by it.
    rows_.clear();
    setRows(1);
    for (int col = 0; col < cols_; ++col) setText(0, col, headers[static_cast<std::size_t>(col)]);
}

void MemoryTradeGrid::setRows(int count) {
    if (count < 0) throw BasicError::invalidProcedureCall();
    rows_.resize(static_cast<std::size_t>(count));
    // Rows that stay keep their contents; new ones get cols_ default cells, which cell() relies on
    // when it indexes.
    for (Line& l : rows_) l.cells.resize(static_cast<std::size_t>(cols_));
}

void MemoryTradeGrid::setPicture(int row, int col, CellPicture picture) {
    cell(row, col).picture = picture;
    ++pictureWrites_;
}

int MemoryTradeGrid::colWidth(int col) const {
    checkCol(col);
    return widths_[static_cast<std::size_t>(col)];
}

void MemoryTradeGrid::setColWidth(int col, int twips) {
    checkCol(col);
    widths_[static_cast<std::size_t>(col)] = twips;
}

bool MemoryTradeGrid::columnButton(int col) const {
    checkCol(col);
    return buttons_[static_cast<std::size_t>(col)];
}

void MemoryTradeGrid::setColumnButton(int col, bool on) {
    checkCol(col);
    buttons_[static_cast<std::size_t>(col)] = on;
}

std::vector<int> MemoryTradeGrid::shownRows() const {
    std::vector<int> out;
    for (int r = 1; r < rows(); ++r)
        if (!rowHidden(r)) out.push_back(r);
    return out;
}

void MemoryTradeGrid::checkCol(int col) const {
    if (col < 0 || col >= cols_) throw BasicError::subscriptOutOfRange();
}

MemoryTradeGrid::Line& MemoryTradeGrid::line(int row) {
    if (row < 0 || row >= rows()) throw BasicError::subscriptOutOfRange();
    return rows_[static_cast<std::size_t>(row)];
}

const MemoryTradeGrid::Line& MemoryTradeGrid::line(int row) const {
    // The cast lets both overloads share one range check; the non-const line() changes nothing
    // itself.
    return const_cast<MemoryTradeGrid*>(this)->line(row);
}

MemoryTradeGrid::Cell& MemoryTradeGrid::cell(int row, int col) {
    Line& l = line(row);
    checkCol(col);
    return l.cells[static_cast<std::size_t>(col)];
}

const MemoryTradeGrid::Cell& MemoryTradeGrid::cell(int row, int col) const {
    return const_cast<MemoryTradeGrid*>(this)->cell(row, col);
}

}  // namespace zentor::views
