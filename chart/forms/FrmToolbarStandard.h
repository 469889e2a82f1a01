#pragma once

// The standard toolbar "Standard": chart file commands (new, open, save, print) and buttons that
// bring the monitor windows into view. Each button calls the hook of its action
// (chart/window/ChartToolbars.h, `StandardToolbarTable`); a button whose hook is empty (its window
// is not part of the program yet) is greyed, and comes alive when the main window sets its hook.

#include "chart/window/ChartToolbars.h"

#include <QWidget>
#include <array>
#include <functional>
#include <vector>

class QAction;
class QToolBar;

namespace zentor {

class FrmToolbarStandard final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kActionCount = static_cast<int>(StandardAction::Groups) + 1;

    explicit FrmToolbarStandard(QWidget* parent = nullptr);

    QToolBar* ToolbarStandard() const { return toolbar_; }
    // Button 1 to 18 (separators included).
    QAction* button(int position) const;
    QAction* buttonByKey(const QString& key) const;

    // The hook of an action; an empty one greys its button.
    void setAction(StandardAction action, std::function<void()> hook);
    bool hasAction(StandardAction action) const;
    // The check mark of the main window's "&Standard" item (mnuToolbarStandard).
    std::function<void(bool checked)> setMenuChecked;

    void ToolbarStandard_ButtonClick(int position);
    void FDPane1_OnHidden();
    void FDPane1_OnShown();

private:
    QToolBar* toolbar_ = nullptr;
    std::vector<QAction*> buttons_;  // element 0 unused
    std::array<std::function<void()>, kActionCount> actions_;
};

}  // namespace zentor
