#pragma once

// The strategy parameters dialog "Custom Strategy" in Qt Widgets: one group box per frame, every
// control under its design name, mirroring the headless dialog (strategies/parameters) both ways:
// the trader's edits go in through the form's setters, and after each one the form's state
// (texts, choices, enabled, visible, captions, tooltips) is pushed back to the widgets. Message
// boxes and the trader's answers come in through the services, so the window never links the
// shell.

#include "strategies/parameters/CustomStrategyDialog.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QWidget;

namespace zentor {

class PaletteCommon;

class FrmCustomStrategy final : public QDialog {
    Q_OBJECT
public:
    // `owner` is the main window; the dialog opens centred over it. Its colour pickers share the
    // custom colours of `palettes` (the program's; without it the dialog's pickers keep their own).
    FrmCustomStrategy(params::StrategyParametersServices services, QWidget* owner = nullptr,
                      std::shared_ptr<PaletteCommon> palettes = nullptr);
    ~FrmCustomStrategy() override;

    // Loads the strategy name's frame; false (nothing to show) for a name outside the eighteen.
    bool Load(const QString& strategyName, bool popup);
    // Form_Types: Load, then show: modal (returns when the dialog has closed) when `popup` is
    // false, else as a popup that closes when another window is activated (returns at once).
    bool Form_Types(const QString& strategyName, bool popup);

    params::CustomStrategyDialog& logic() { return *logic_; }
    // The second dialog that the Option Spreads frame's "Pair Strategy" button opened; null before.
    QPointer<FrmCustomStrategy> FrmOptSpreedCustomize;
    // Called with the second dialog just before it is shown (tests drive it from here).
    std::function<void(FrmCustomStrategy&)> secondDialogOpening;

    // Pushes the form's state to the widgets (after every edit; tests call it after driving the
    // form directly).
    void refresh();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void afterEdit();
    void openSecondDialog(const QString& strategyName);

    params::StrategyParametersServices services_;
    std::shared_ptr<PaletteCommon> palettes_;
    std::unique_ptr<params::CustomStrategyDialog> logic_;
    std::map<QString, QWidget*> widgets_;
    bool refreshing_ = false;
};

}  // namespace zentor
