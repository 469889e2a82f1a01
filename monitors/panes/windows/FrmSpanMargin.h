#pragma once

// The span margin table window: a modeless tool window owned by the main window, unloaded by
// "&Close" or Esc. The find box lists the rows whose symbol begins with its text; the four range
// boxes list the rows within a total margin per lot and a lot quantity; "&Update >>" replaces the
// table from the vendor's server after asking.

#include "monitors/panes/SpanMargin.h"

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;

namespace zentor {

class BlockingFetch;
namespace db {
class Database;
}
namespace grid {
class FlexGrid;
}

struct FrmSpanMarginServices {
    db::Database& masterDb;
    BlockingFetch& fetch;                     // the download manager's blocking fetch
    std::function<QString()> serverBaseUrl;   // ServerBaseUrl
    std::function<QString()> lastUpdate;      // the per-user setting "SpanMargin" / "LastUpdate"
    // Records the time of a successful update in that setting (none: not recorded).
    std::function<void(const QString&)> setLastUpdate;
    std::function<QString()> nowText;  // the server clock as the setting keeps it
    // The confirmation (true: Yes) and the outcome's information box.
    std::function<bool(const QString& text, const QString& title)> ask;
    std::function<void(const QString& text, const QString& title)> inform;
};

class FrmSpanMargin : public QDialog {
    Q_OBJECT
public:
    FrmSpanMargin(FrmSpanMarginServices services, QWidget* owner);

    // Asks, downloads, replaces the table and tells the outcome; ends with a find by name.
    void CmdDownload_Click();
    // The download and replacement alone (without the question).
    void GetSpanMargin();

    grid::FlexGrid* grid() const { return grid_; }
    bool updating() const { return updating_; }

    // Esc: the window closes (after a running update).
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetGridHeader();
    void FillSpanGrid(const std::optional<std::vector<SpanMarginRecord>>& rows);
    void TxtFind_Change();
    void RangeChange();
    void setCaption();

    FrmSpanMarginServices s_;
    SpanMargin::Table table_;
    QLineEdit* find_ = nullptr;
    QLineEdit* price1_ = nullptr;
    QLineEdit* price2_ = nullptr;
    QLineEdit* qty1_ = nullptr;
    QLineEdit* qty2_ = nullptr;
    QPushButton* download_ = nullptr;
    grid::FlexGrid* grid_ = nullptr;
    bool updating_ = false;
    bool closeAfterUpdate_ = false;
};

}  // namespace zentor
