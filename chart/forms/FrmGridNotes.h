#pragma once

// "Grid Properties" (FrmGridNotes): one chart window's own grid lines, opened by a right-click to
// the right of the chart's last bar. It shows the chart's dbGridNote* members (chart/window/
// GridNotes.h) when it loads; "&OK" writes them all back and asks the chart to rebuild, "&Cancel",
// Escape and the dialog losing activation close it without writing anything. It keeps nothing
// between openings: each opening is a new dialog, and at most one is open.

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace zentor {

class ChartColourPicker;
class ChartWindow;

class FrmGridNotes final : public QDialog {
    Q_OBJECT
public:
    // The dialog for `chart`, owned by `owner` (the chart's window).
    FrmGridNotes(ChartWindow& chart, QWidget* owner);

    // Opens the dialog for the chart without waiting, its lower right corner at `corner` (screen
    // pixels); an earlier one still open closes first. Returns the dialog shown.
    static FrmGridNotes* ShowFor(ChartWindow& chart, QWidget* owner, QPoint corner);

    QCheckBox* ChkCustom() const { return chkCustom_; }
    QCheckBox* ChkPrcGridLine() const { return chkPrcGridLine_; }
    QCheckBox* ChkHourlyLine() const { return chkHourlyLine_; }
    QCheckBox* ChkmintLine() const { return chkMintLine_; }
    QCheckBox* ChkEmbossOpenPulse() const { return chkEmbossOpenPulse_; }
    QComboBox* cboPrcGridLineOpt() const { return cboPrcGridLineOpt_; }
    QComboBox* cboHourlyLineOpt() const { return cboHourlyLineOpt_; }
    QComboBox* cboMintLineOpt() const { return cboMintLineOpt_; }
    QLineEdit* txtPrcGridVal() const { return txtPrcGridVal_; }
    ChartColourPicker* cMintLineColor() const { return cMintLineColor_; }
    ChartColourPicker* cEmbossOpenPulse() const { return cEmbossOpenPulse_; }
    QPushButton* cmdOK() const { return cmdOK_; }
    QPushButton* cmdCancel() const { return cmdCancel_; }

    void Form_Load();
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    ChartWindow& chart_;
    QCheckBox* chkCustom_;
    QCheckBox* chkPrcGridLine_;
    QCheckBox* chkHourlyLine_;
    QCheckBox* chkMintLine_;
    QCheckBox* chkEmbossOpenPulse_;
    QComboBox* cboPrcGridLineOpt_;
    QComboBox* cboHourlyLineOpt_;
    QComboBox* cboMintLineOpt_;
    QLineEdit* txtPrcGridVal_;
    ChartColourPicker* cMintLineColor_;
    ChartColourPicker* cEmbossOpenPulse_;
    QPushButton* cmdOK_;
    QPushButton* cmdCancel_;
};

}  // namespace zentor
