#pragma once

// The chart toolbar "Chart": chart type (a drop-down button), price drawing, scrolling and zooming,
// the automatic scroll and the right margin toggles and the scale-shifting mode, all acting on the
// active chart. The rules are chart/window/ChartToolbars.h (`ChartToolbarRules`); this window holds
// the buttons and shows the faces the rules leave.

#include "chart/window/ChartToolbars.h"

#include <QIcon>
#include <QWidget>
#include <functional>
#include <vector>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;

namespace zentor {

struct ChartToolbarWindowServices {
    ChartToolbarServices rules;
    // The check mark of the main window's "&Chart" item under "&Toolbar" (mnuToolbarChart).
    std::function<void(bool checked)> setMenuChecked;
};

class FrmToolbarChart final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kImageCount = 21;

    explicit FrmToolbarChart(ChartToolbarWindowServices services, QWidget* parent = nullptr);

    QToolBar* Toolbar1() const { return toolbar_; }
    QIcon ImageList1(int index) const;
    // Button 1 to 20 (separators included); its Key, Tag and ToolTipText are properties of the action.
    QAction* button(int position) const;
    // The drop-down item of button 1 with that key; null when there is none.
    QAction* buttonMenuItem(const QString& key) const;
    ChartToolbarRules& rules() { return rules_; }

    void Form_Load();
    void Toolbar1_ButtonClick(int position);
    void Toolbar1_ButtonMenuClick(const QAction* item);
    void SetChartTypeButton(std::int32_t type);
    void FDPane1_OnHidden();
    void FDPane1_OnShown();

private:
    void showFaces();

    ChartToolbarWindowServices services_;
    ChartToolbarRules rules_;
    QToolBar* toolbar_ = nullptr;
    std::vector<QIcon> images_;
    std::vector<QAction*> buttons_;  // element 0 unused
    QMenu* chartTypeMenu_ = nullptr;
};

}  // namespace zentor
