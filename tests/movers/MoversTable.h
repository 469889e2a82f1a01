#pragma once

// A grid for the movers' rules without widgets: texts, back and text colours and marks by cell, the
// header row included; reading or writing a cell outside the rows raises BasicError 9, as the grid
// control does.

#include "movers/MoversGrid.h"
#include "platform/BasicError.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace zentor::test {

class MoversTable final : public MoversGrid {
public:
    static constexpr int kCols = 8;

    explicit MoversTable(int rows = 1) { setRows(rows); }

    int rows() const override { return static_cast<int>(cells_.size()); }
    void setRows(int count) override { cells_.resize(static_cast<std::size_t>(std::max(count, 0))); }
    QString text(int row, int col) const override { return at(row, col).text; }
    void setText(int row, int col, const QString& text) override {
        at(row, col).text = text;
        ++writes;
    }
    void setBackColor(int row, int col, std::uint32_t colour) override { at(row, col).back = colour; }
    void setForeColor(int row, int col, std::uint32_t colour) override { at(row, col).fore = colour; }
    void setMark(int row, int col, MoverMark mark) override { at(row, col).mark = mark; }

    std::uint32_t back(int row, int col) const { return at(row, col).back; }
    std::uint32_t fore(int row, int col) const { return at(row, col).fore; }
    std::optional<MoverMark> mark(int row, int col) const { return at(row, col).mark; }
    // The texts of one row, columns 0 to 7.
    QStringList rowTexts(int row) const {
        QStringList texts;
        for (int c = 0; c < kCols; ++c) texts << text(row, c);
        return texts;
    }
    void setRowTexts(int row, const QStringList& texts) {
        for (int c = 0; c < kCols && c < texts.size(); ++c) at(row, c).text = texts[c];
    }

    int writes = 0;

private:
    struct Cell {
        QString text;
        std::uint32_t back = 0;
        std::uint32_t fore = 0;
        std::optional<MoverMark> mark;
    };
    Cell& at(int row, int col) {
        if (row < 0 || row >= rows() || col < 0 || col >= kCols) throw BasicError::subscriptOutOfRange();
        return cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
    }
    const Cell& at(int row, int col) const { return const_cast<MoversTable*>(this)->at(row, col); }

    std::vector<std::array<Cell, kCols>> cells_;
};

}  // namespace zentor::test
