#pragma once

// The main window's status bar and the one writer of it. Other parts of the program change a panel
// only through MdlStatusbar::SetPanelText and MdlStatusbar::SetPanelState, which skip what the
// panel already shows, so callers may write on every tick. The rules (which state shows what,
// when to draw, the widths on resize) are in shell/rules/StatusbarRules.h.

#include "shell/rules/StatusbarRules.h"

#include <QFrame>
#include <QPixmap>
#include <QStatusBar>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class QHBoxLayout;

namespace zentor {

// One panel (object name "Panels", property "index" = its 1-based number, property "key"): a
// picture and a text side by side, a tool tip and a width in twips. `Tag` keeps the last text
// written through SetPanelText.
class StatusPanel : public QFrame {
    Q_OBJECT
public:
    StatusPanel(const statusbar::PanelDesign& design, QWidget* parent);

    int number() const { return number_; }
    QString key() const { return key_; }
    QString text() const { return text_; }
    void setText(const QString& text);
    QString tag() const { return tag_; }
    void setTag(const QString& tag) { tag_ = tag; }
    // The text last drawn into the picture by MdlStatusbar::DrawPanelText: what a panel that shows
    // its figure as a drawing (the profit-and-loss panels) says, since its text is then empty.
    QString drawnText() const { return drawnText_; }
    void setDrawnText(const QString& text) { drawnText_ = text; }
    QPixmap picture() const { return picture_; }
    void setPicture(const QPixmap& picture);

    // The width in twips; never below the panel's minimum, and for a panel that sizes itself never
    // below what its content needs.
    double widthTwips() const;
    void setWidthTwips(double width);
    void setAutoSize(bool autoSize);

    // The width the panel asks for: its width in twips, in pixels.
    QSize sizeHint() const override;

    // Panel 1, where the program's messages go, breaks a message too long for one line into lines
    // at its width rather than cutting it: the height (pixels) it needs to show its text whole at
    // a width of `width` pixels; other panels need no more than any.
    int heightForText(int width) const;

Q_SIGNALS:
    // The text or the picture was replaced.
    void changed(int number);
    // A left-button click (pressed and released on the panel) and a left-button double-click.
    void clicked(int number);
    void doubleClicked(int number);
    // Its width changed.
    void resized(int number);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void applyWidth();
    int contentWidth() const;
    bool wraps() const { return number_ == 1; }

    int number_;
    QString key_;
    QString text_;
    QString tag_;
    QString drawnText_;
    QPixmap picture_;
    double width_;
    double minWidth_;
    bool autoSize_;
    statusbar::Alignment alignment_;
    bool pressed_ = false;
};

// The bar (object name "StatusBar") with the designed panels 1 to 12; panels 13 to 15 are added at
// start-up (MdlStatusbar::CreateStatusPanels).
class StatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);

    int panelCount() const { return static_cast<int>(panels_.size()); }
    // Null outside 1 .. panelCount().
    StatusPanel* panel(int number) const;
    StatusPanel* addPanel(const statusbar::PanelDesign& design);

    // Panel widths in twips, panel 1 first.
    std::vector<double> panelWidths() const;
    void setPanelWidths(const std::vector<double>& widths);

    // The bar's height as designed (pixels); it grows while panel 1 needs more lines for its text.
    void setDesignedHeight(int height);

Q_SIGNALS:
    // A panel's text or picture was replaced.
    void panelChanged(int number);
    // A panel was clicked or double-clicked with the left button (its 1-based number).
    void panelClicked(int number);
    void panelDoubleClicked(int number);

private:
    void fitHeight();

    QWidget* strip_;
    QHBoxLayout* layout_;
    std::vector<StatusPanel*> panels_;
    int designedHeight_ = 0;
};

class MdlStatusbar {
public:
    // What the bar reads from the rest of the program: whether shutdown or an installer run has
    // begun (`AppHalted`), the two profit-and-loss figures whose sign colours panels 4 and 6
    // (`LiveNetPL`, `DayNetPL`), and whether the command line is the number 1
    // (statusbar::IsCommandLineOne). Missing functions read false and 0.
    struct Sources {
        std::function<bool()> appHalted;
        std::function<std::int32_t()> liveNetPL;
        std::function<std::int32_t()> dayNetPL;
        bool commandLineIsOne = false;
    };

    MdlStatusbar(StatusBar& bar, Sources sources);

    // Writes the text unless the panel's remembered text (with the command line 1: its shown text)
    // is the same, letter case and blanks included. A panel outside the bar raises BasicError 35600.
    void SetPanelText(std::int32_t panel, const QString& text);

    // Shows a state on a panel (statusbar::PanelStateMemo::Decide); `text` is the figure or limit
    // text of states 11 to 13, empty for the picture states. Panels out of range and calls while
    // the program halts change nothing. The bar repaints once per call that draws.
    void SetPanelState(std::int32_t state, std::int32_t panel, const QString& text);

    // The panel's tool tip; a panel outside the bar is left alone.
    void SetPanelToolTip(std::int32_t panel, const QString& tip);

    // Start-up: the bar's height and panels 13 to 15 with their first pictures.
    void CreateStatusPanels();

    // Start-up, after CreateStatusPanels: the memo sized to the panels (all 0) and the state
    // pictures taken.
    void LoadPanelPictures();

    // Draws the text into a picture the size of the panel (font "Calibri" 12 bold, the colours as
    // 0x00BBGGRR, alignment 0 left, 1 right, 2 centre) and puts it on the panel in place of its
    // text. A panel without size is left alone.
    void DrawPanelText(std::int32_t panel, const QString& text, std::uint32_t backColour,
                       std::uint32_t foreColour, std::int16_t alignment);

    // Puts the picture on the panel unless the panel's memo already equals `memo`, then keeps it.
    void SetPanelPicture(std::int16_t panel, statusbar::Picture picture, std::int16_t memo);

    // The main window's resize: the panel widths for its inner width in twips.
    void LayoutPanelWidths(double scaleWidth);

    const statusbar::PanelStateMemo& memo() const { return memo_; }

private:
    StatusPanel& panelOrThrow(std::int32_t panel) const;

    StatusBar& bar_;
    Sources sources_;
    statusbar::PanelStateMemo memo_;
    std::map<statusbar::Picture, QPixmap> pictures_;
};

}  // namespace zentor
