#pragma once

// The indicator picker "Indicators": the upper and the lower studies of the master database's
// `Indicator` table in two grids, the chosen study's description (editable through "&Edit" /
// "&Save") and the two "&Add Indicator" buttons, which add the grid's current study to the active
// chart. "&Ok" runs the close steps and hides the picker; the window's close box runs them and
// destroys it. The rules are chart/window/IndicatorPicker.h.

#include "chart/window/IndicatorPicker.h"

#include <QWidget>
#include <array>
#include <functional>

class QLabel;
class QPushButton;
class QPlainTextEdit;
class QLineEdit;

namespace zentor {

namespace grid {
class FlexGrid;
}

struct IndicatorPickerServices {
    db::Database& masterDB;
    TradeManagerState& tradeManager;
    DataRoot root;
    std::function<ChartWindow*()> activeChart;
    std::function<void(const QString& text, const QString& title)> criticalMessage;
    std::function<void(const QString& text, const QString& title)> informationMessage;
    // One event-log line (a template the close could not write).
    std::function<void(const QString& text)> logEvent;
};

class FrmIndicators final : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kIntroduction =
        "Introduction:\r\nTechnical indicators are calculations over a scrip's prices and volumes that help to "
        "judge the trend, its strength and the moments to enter or leave a trade. Upper indicators are drawn over "
        "the price bars; each lower indicator is drawn in a panel of its own below the price. Choose an indicator "
        "to read its description, and add it to the active chart with \"Add Indicator\".";

    explicit FrmIndicators(IndicatorPickerServices services, QWidget* parent = nullptr);

    grid::FlexGrid* FlxIndicator(int index) const { return grids_[static_cast<std::size_t>(index)]; }
    QPushButton* CmdAddIndicator(int index) const { return addButtons_[static_cast<std::size_t>(index)]; }
    QPlainTextEdit* txtDescription() const { return description_; }
    QLabel* lblEdit() const { return lblEdit_; }
    QLineEdit* txtPanelType() const { return panelType_; }
    QPushButton* CmdOk() const { return ok_; }

    void Form_Load();
    void Form_Activate();
    void ShowDescription(int index);
    void lblEdit_Click();
    void CmdAddIndicator_Click(int index);
    void CmdOk_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillGrid(int index, const QString& indicatorType);
    void closeSteps();

    IndicatorPickerServices services_;
    IndicatorCatalog catalog_;
    std::array<grid::FlexGrid*, 2> grids_{};
    std::array<QPushButton*, 2> addButtons_{};
    QPlainTextEdit* description_ = nullptr;
    QLabel* lblEdit_ = nullptr;
    QLineEdit* panelType_ = nullptr;
    QPushButton* ok_ = nullptr;
};

}  // namespace zentor
