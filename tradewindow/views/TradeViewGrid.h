#pragma once

// The trade manager grid as the views see it: cells with text, colours, bold, font size and a
// picture, rows with a height and a hidden flag, columns with a width and an edit button. The
// views write through this face, so their rules run and are tested without widgets; the window
// implements it over the grid component, and MemoryTradeGrid keeps the cells in memory.
//
// Colours are OLE colours (0x00BBGGRR); 0 is black, and a cell whose colour was never set reads 0.
// Out-of-range rows or columns throw BasicError 9.

#include <QString>
#include <cstdint>
#include <vector>

namespace zentor::views {

using OleColour = std::uint32_t;

inline constexpr OleColour kBlack = 0;
inline constexpr OleColour kWhite = 0xFFFFFF;
inline constexpr OleColour kPriceUp = 0xC000;    // green: a last price that rose
inline constexpr OleColour kPriceDown = 0x80FF;  // orange: a last price that fell

// The window's hidden cell pictures.
enum class CellPicture {
    None,
    ButtonBuy,       // imgButtonBuy
    ButtonSell,      // imgButtonSell
    ButtonActive,    // imgButtonActive
    ButtonInActive,  // imgButtonInActive
    Start,           // imgStart
    Stop,            // imgStop
    StartAct,        // imgStartAct
    StopAct,         // imgStopAct
};

class TradeViewGrid {
public:
    virtual ~TradeViewGrid() = default;

    virtual int rows() const = 0;
    virtual void setRows(int count) = 0;  // new rows are empty and shown; rows past it are dropped
    virtual int cols() const = 0;

    virtual QString text(int row, int col) const = 0;
    virtual void setText(int row, int col, const QString& text) = 0;
    virtual OleColour backColor(int row, int col) const = 0;
    virtual void setBackColor(int row, int col, OleColour colour) = 0;
    virtual OleColour foreColor(int row, int col) const = 0;
    virtual void setForeColor(int row, int col, OleColour colour) = 0;
    virtual bool bold(int row, int col) const = 0;
    virtual void setBold(int row, int col, bool on) = 0;
    virtual double fontSize(int row, int col) const = 0;  // 0: the grid's
    virtual void setFontSize(int row, int col, double points) = 0;
    virtual void setCentred(int row, int col) = 0;  // the cell's text centred
    // The picture a cell shows; setting one centres it in the cell.
    virtual CellPicture picture(int row, int col) const = 0;
    virtual void setPicture(int row, int col, CellPicture picture) = 0;

    virtual int rowHeight(int row) const = 0;
    virtual void setRowHeight(int row, int twips) = 0;
    virtual bool rowHidden(int row) const = 0;
    virtual void setRowHidden(int row, bool hidden) = 0;
    virtual int colWidth(int col) const = 0;
    virtual void setColWidth(int col, int twips) = 0;  // 0 hides the column
    // The grid's edit button ("...") on the cells of a column.
    virtual bool columnButton(int col) const = 0;
    virtual void setColumnButton(int col, bool on) = 0;

    // Grid-wide settings of a fill: in-cell editing and the last column stretched to the edge.
    virtual void setEditable(bool on) = 0;
    virtual void setStretchLastColumn(bool on) = 0;
};

// A grid held in memory: what the headless views write, for tests and for anything that needs a
// view's rows without a window.
class MemoryTradeGrid final : public TradeViewGrid {
public:
    MemoryTradeGrid(int rows, int cols);

    // Gives the grid a column count and one header row with these captions (a layout).
    void layOut(const std::vector<QString>& headers);

    int rows() const override { return static_cast<int>(rows_.size()); }
    void setRows(int count) override;
    int cols() const override { return cols_; }
    QString text(int row, int col) const override { return cell(row, col).text; }
    void setText(int row, int col, const QString& text) override { cell(row, col).text = text; }
    OleColour backColor(int row, int col) const override { return cell(row, col).back; }
    void setBackColor(int row, int col, OleColour colour) override { cell(row, col).back = colour; }
    OleColour foreColor(int row, int col) const override { return cell(row, col).fore; }
    void setForeColor(int row, int col, OleColour colour) override { cell(row, col).fore = colour; }
    bool bold(int row, int col) const override { return cell(row, col).bold; }
    void setBold(int row, int col, bool on) override { cell(row, col).bold = on; }
    double fontSize(int row, int col) const override { return cell(row, col).fontSize; }
    void setFontSize(int row, int col, double points) override { cell(row, col).fontSize = points; }
    void setCentred(int row, int col) override { cell(row, col).centred = true; }
    bool centred(int row, int col) const { return cell(row, col).centred; }
    CellPicture picture(int row, int col) const override { return cell(row, col).picture; }
    void setPicture(int row, int col, CellPicture picture) override;
    // How often a picture was assigned (a cell that already shows its picture is left alone).
    int pictureWrites() const { return pictureWrites_; }

    int rowHeight(int row) const override { return line(row).height; }
    void setRowHeight(int row, int twips) override { line(row).height = twips; }
    bool rowHidden(int row) const override { return line(row).hidden; }
    void setRowHidden(int row, bool hidden) override { line(row).hidden = hidden; }
    int colWidth(int col) const override;
    void setColWidth(int col, int twips) override;
    bool columnButton(int col) const override;
    void setColumnButton(int col, bool on) override;
    void setEditable(bool on) override { editable_ = on; }
    bool editable() const { return editable_; }
    void setStretchLastColumn(bool on) override { stretch_ = on; }
    bool stretchLastColumn() const { return stretch_; }

    // The visible data rows (row 1 up), by their row numbers.
    std::vector<int> shownRows() const;

private:
    struct Cell {
        QString text;
        OleColour back = 0;
        OleColour fore = 0;
        bool bold = false;
        bool centred = false;
        double fontSize = 0;
        CellPicture picture = CellPicture::None;
    };
    struct Line {
        std::vector<Cell> cells;
        int height = 0;
        bool hidden = false;
    };

    Cell& cell(int row, int col);
    const Cell& cell(int row, int col) const;
    Line& line(int row);
    const Line& line(int row) const;
    void checkCol(int col) const;

    std::vector<Line> rows_;
    std::vector<int> widths_;
    std::vector<bool> buttons_;
    int cols_ = 0;
    int pictureWrites_ = 0;
    bool editable_ = false;
    bool stretch_ = false;
};

}  // namespace zentor::views
