#pragma once

// One chart window's pointer, key, drawing and selection handlers (ChartPointerEvents,
// ChartDrawingEvents) joined to its widgets: the context menu pops up at the pointer, the
// grid-line dialog opens right of the last bar, "&Delete" and "&Option Spreads" follow the
// moment. It watches every mouse release of the program, and the pointer coming back over the
// chart with no button held, so that a release the chart does not report still ends the held
// button and the ticks go on.

#include "chart/forms/ChartDrawingEvents.h"
#include "chart/forms/ChartPointerEvents.h"

#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>

namespace zentor {

class FrmChart;
struct ChartObjectSelection;
struct RobotSettings;

struct ChartInteractionHooks {
    std::function<bool()> appHalted;
    // MdlStatusbar.SetPanelText.
    std::function<void(std::int32_t panel, const QString& text)> setPanelText;
    // Rebuilds the context menu's template lists; empty: nothing to rebuild.
    std::function<void(FrmChart& form)> fillTemplateMenus;
};

class ChartInteraction final : public QObject, private ChartPointerHost {
public:
    ChartInteraction(FrmChart& form, ChartObjectSelection& selection, const RobotSettings* robotSettings,
                     std::chrono::milliseconds* tickPause, ChartInteractionHooks hooks);
    ~ChartInteraction() override;

    // Binds the handlers to the chart control's events.
    void bind();

    ChartDrawingEvents drawing;
    ChartPointerEvents pointer;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillTemplateMenus() override;
    void SetOptionSpreadsAvailable(bool available) override;
    void EnableDelete() override;
    void ShowContextMenu() override;
    void ShowGridNotes() override;
    void RunDeleteCommand() override;
    void SetStatusText(const QString& text) override;
    bool AppHalted() const override;

    QPointer<FrmChart> form_;
    ChartInteractionHooks hooks_;
};

}  // namespace zentor
