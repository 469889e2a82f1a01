#pragma once

// "Chart Options" (FrmSettingsChart): the editor and holder of the chart settings. Its controls
// carry the sections "CHART COLOR", "CHART CANDLE", "PRICE EVENTS" and "CHART PROPERTIES" of
// "Charts.ini" (chart/window/ChartSettings.h names every key, its control and its fallbacks) and
// the study colours of "Indicator.ini" (chart/window/IndicatorColours.h). It loads the file when
// it is made; "&Apply" writes it, applies it to the active chart (its settings, its study colours,
// the general templates "Template.zvt" and "TemplateEod.zvt", a rebuild request) and says whether
// all of that succeeded; "&Default" puts the built-in defaults into the controls after asking;
// "&Close" and Escape hide it with the edits kept, the close box ends it. While it is the active
// window the active chart takes no live ticks.
//
// The settings module's moves between file and controls are members here: SaveChartSettings,
// LoadChartSettings, SetDefaultChartSettings, LoadIndicatorColors and SaveIndicatorColor.

#include "chart/window/ChartSettings.h"
#include "platform/DataRoot.h"

#include <QDialog>
#include <QHash>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabBar;
class QTimeEdit;

namespace zentor {

class ChartColourPicker;
class PaletteCommon;
class ChartWindow;
class ZentorChartX;
struct RobotSettings;

struct ChartOptionsServices {
    DataRoot root{QString()};
    // ActiveChartForm's chart window; null when no chart window is active.
    std::function<ChartWindow*()> activeChart;
    // The last-price line: the trading settings' style and colour (may be null) and the chart
    // desk's switch, which re-reads "LTP Line" (ChartDesk::ChartOptionsApplied).
    RobotSettings* robotSettings = nullptr;
    std::function<void()> ltpLineSwitchChanged;
    // IsLoggedIn, and the trading settings window's own LTP style and colour controls (set
    // always when saving, when loading only while logged in). Either may be empty.
    std::function<bool()> isLoggedIn;
    std::function<void(std::int32_t style, std::int32_t colour)> copyLtpToTradingSettings;
    // The custom message box asking "Do you want to change Default Settings?" with the buttons
    // "Default" and "Cancel": true for "Default". Empty: a standard question box.
    std::function<bool(const QString& prompt, const QString& title)> askDefault;
    // The custom colours the program's colour pickers share; empty: the dialog keeps its own.
    std::shared_ptr<PaletteCommon> colourPalettes;
};

class FrmSettingsChart final : public QDialog {
    Q_OBJECT
public:
    FrmSettingsChart(ChartOptionsServices services, QWidget* owner = nullptr);

    // ---- The settings module's operations on this dialog
    // Every key of the four sections from the controls; then the last-price line values. False
    // when a key could not be written (the others are still written).
    bool SaveChartSettings();
    // Every key of the four sections into the controls; a value a control cannot show leaves it.
    void LoadChartSettings();
    // The built-in defaults into the controls; the file is not touched.
    void SetDefaultChartSettings();
    // The colours of one study into the three study pickers, with its captions.
    void LoadIndicatorColors(const QString& study);
    // Every colour of the selected study from the pickers into "Indicator.ini". False when a
    // write failed; a name that is no study writes nothing and is no failure.
    bool SaveIndicatorColor(const QString& study);

    // ---- Commands
    // Shows the dialog (not blocking its owner) on the "&Charts" tab.
    void ShowOnChartsTab();
    void CmdChartApply_Click();
    void cmdChartDefault_Click();
    void CmdOk_Click();

    // ---- Controls
    QTabBar* tbsSettings() const { return tabs_; }
    QWidget* picOptions(int index) const { return panels_[static_cast<std::size_t>(index)]; }
    QLabel* LblMessage() const { return message_; }
    QListWidget* ListIndicators() const { return studies_; }
    QLabel* lblIndColor(int n) const { return studyCaptions_[static_cast<std::size_t>(n - 1)]; }
    ChartColourPicker* cPickerIndC(int n) const { return studyPickers_[static_cast<std::size_t>(n - 1)]; }
    // The control of a key, by its control name; null for another name.
    QWidget* control(const QString& name) const { return controls_.value(name, nullptr); }
    ChartColourPicker* picker(const QString& name) const;
    QComboBox* list(const QString& name) const;
    QCheckBox* check(const QString& name) const;

    // The values the controls hold, by key (keys of other readers hold nothing).
    ChartValues valuesFromControls() const;
    void valuesIntoControls(const ChartValues& values);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void selectTab(int index);
    void setLtpLineValues(bool saving);
    void setChartEditing(bool editing);
    void studyPicked(int n);

    ChartOptionsServices services_;
    QTabBar* tabs_ = nullptr;
    std::array<QWidget*, 2> panels_{};
    QLabel* message_ = nullptr;
    QListWidget* studies_ = nullptr;
    std::array<QLabel*, 3> studyCaptions_{};
    std::array<ChartColourPicker*, 3> studyPickers_{};
    QHash<QString, QWidget*> controls_;
};

}  // namespace zentor
