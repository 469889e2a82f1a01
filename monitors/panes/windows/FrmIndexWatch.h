#pragma once

// The index ticker: a thin, borderless strip above all other windows at the top of the screen,
// redrawn every second with the NIFTY 50, NIFTY BANK, SENSEX and India VIX values and the day's
// net profit and loss. It is not a pane of the main window and not in the task bar. A right press
// opens its theme menu and "&Exit"; a left press moves it or sizes it from an edge.

#include "monitors/panes/IndexTicker.h"

#include <QFont>
#include <QPixmap>
#include <QWidget>
#include <functional>

class QMenu;
class QTimer;

namespace zentor {

class QuoteStore;

struct FrmIndexWatchServices {
    const QuoteStore& quotes;
    std::function<std::int32_t()> dayNetPL;
    std::function<bool()> appHalted;
    QString othersIni;  // settings/Others.ini
    // The check mark of the main window's "&Index Watch".
    std::function<void(bool)> setMenuCheck;
    // The area the strip stands centred at the top of, until the trader moves it; empty (or
    // returning an empty rectangle): the desktop's free area.
    std::function<QRect()> placeArea = {};
};

class FrmIndexWatch : public QWidget {
    Q_OBJECT
public:
    explicit FrmIndexWatch(FrmIndexWatchServices services);
    ~FrmIndexWatch() override;

    // Form_Load: false when the strip is not to stay (the program is closing, or "Visible" is
    // False); the caller then deletes it without showing it.
    bool Form_Load();

    void tmrUpdate_Timer();
    // Shows the day's net P/L at once (the figure the status bar has just shown), without waiting
    // for the timer's second; the index cells are left to the timer.
    void ShowDayNetPL(std::int32_t dayNetPL);
    void DrawStrip();
    // Stands at the top of its place again (the place moved), unless the trader has moved it.
    void PlaceAgain();
    // The popup menu's command by identifier (1 dark, 2 light, 3 horizontal, 5 exit).
    void HandlePopupCommand(int id);

    bool DarkTheme() const { return darkTheme_; }
    bool UserMoved() const { return userMoved_; }
    int ContentWidth() const { return contentWidth_; }
    const IndexTicker::Items& items() const { return items_; }
    QMenu* PopupMenu() const { return popup_; }
    QTimer* tmrUpdate() const { return timer_; }
    const QPixmap& buffer() const { return buffer_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    int MeasureCell(const IndexWatchItem& item) const;
    void DrawCell(QPainter& painter, int x, int y, int w, int h, const IndexWatchItem& item) const;
    void placeAtTop();
    QRect desktopArea() const;
    QRect placeArea() const;
    int fittedWidth(int wanted) const;
    QFont stripFont() const;

    FrmIndexWatchServices s_;
    IndexTicker::Items items_;
    bool darkTheme_ = true;
    bool userMoved_ = false;
    bool drawing_ = false;
    int contentWidth_ = 0;
    int pointSize_ = 12;  // smaller only where the desktop is too narrow for the cells
    QPixmap buffer_;
    QMenu* popup_ = nullptr;
    QTimer* timer_ = nullptr;
    QPixmap up_;
    QPixmap down_;
};

}  // namespace zentor
