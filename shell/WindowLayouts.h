#pragma once

// The main window's three docking layouts. Each decides, window by window in a fixed order, how a
// pane starts (dock style, the pane it is placed against, its docked size, its pin state) and
// whether the window is shown. A layout never clears the arrangement itself: a caller that wants a
// clean one calls DockFrame::ClearLayout first.
//
// `bformsloaded` (the main window's LayoutApplied) says whether an earlier layout has shown the
// windows already: then a window's show step only makes its pane visible.
//
// Every statement is trapped: one that fails writes one line to the error log and the layout goes
// on. A window this program does not have yet is skipped without a word. The size W passed to the
// wide panes is the main window's outer width in pixels, a 32-bit value.

#include "shell/DockFrame.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace zentor {

class ClsErrorLogs;
class Clock;
class ShellWindow;
class ShellWindows;

class WindowLayouts {
public:
    // `chartListHasEntry`: whether the Window menu's chart list holds a chart entry.
    WindowLayouts(ShellWindows& windows, DockFrame& frame, ClsErrorLogs& errorLogs, const Clock& clock,
                  std::function<bool()> chartListHasEntry);

    void GeneralLayout(bool bformsloaded);
    void SmartLayout(bool bformsloaded);
    void TAVOLayout(bool bformsloaded);

    // W: the main window's outer width in pixels.
    std::int32_t MainWindowWidth() const;

    // One window's settings, made in the order of `order`: S style, R reference, H size, P pin,
    // V the show step.
    struct PaneStep {
        const char* window;
        DockStyle style;
        const char* reference;  // null: none
        std::int32_t size;      // kNoSize: not set; kWidth: W
        std::optional<PinType> pin;
        const char* order;
        std::optional<bool> thenVisible;  // PaneVisible set after the steps
    };
    static constexpr std::int32_t kNoSize = -1;
    static constexpr std::int32_t kWidth = -2;

private:
    void run(const QString& layout, const std::vector<PaneStep>& steps, bool bformsloaded);
    void apply(const QString& layout, ShellWindow* window, const PaneStep& step, bool bformsloaded);
    void trap(const QString& layout, const std::function<void()>& statement);
    ShellWindow* reference(const QString& layout, const char* name);
    void showStep(ShellWindow* window, bool bformsloaded);
    std::vector<ShellWindow*> chartWindows() const;

    ShellWindows& windows_;
    DockFrame& frame_;
    ClsErrorLogs& errorLogs_;
    const Clock& clock_;
    std::function<bool()> chartListHasEntry_;
};

}  // namespace zentor
