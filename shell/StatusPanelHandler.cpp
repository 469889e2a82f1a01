/*
 * Turns clicks on the status bar's panels into actions: the rules in statuspanel choose the action
 * for a panel number, and the functions in sources_ supply the counters, windows and commands it
 * needs. A source that is not set makes its action do nothing, or its counter read as zero.
 * Windows opened by a double click are placed by the mouse pointer.
 */
#include "shell/StatusPanelHandler.h"
#include "base/Trapped.h"

#include "shell/MdlStatusbar.h"
#include "shell/rules/StatusPanelClicks.h"

#include <QCursor>
#include <QWidget>
#include <exception>

namespace zentor {

namespace {

// The shortcuts fail quietly: a failing step is skipped and nothing is reported.
template <typename F>
void trapped(F&& step) {
    RunTrapped(std::forward<F>(step));
}

std::int64_t read(const std::function<std::int64_t()>& counter) { return counter ? counter() : 0; }

}  // namespace

// The bar is held by reference and must outlive this handler; Qt drops both connections when
// either end is destroyed.
StatusPanelHandler::StatusPanelHandler(StatusBar& bar, QWidget* owner, Sources sources, QObject* parent)
    : QObject(parent), bar_(bar), owner_(owner), sources_(std::move(sources)) {
    connect(&bar_, &StatusBar::panelClicked, this, &StatusPanelHandler::PanelClick);
    connect(&bar_, &StatusBar::panelDoubleClicked, this, &StatusPanelHandler::PanelDblClick);
}

void StatusPanelHandler::PanelClick(int panel) {
    trapped([&] {
        switch (statuspanel::OnClick(panel)) {
            case statuspanel::ClickAction::BrokerButton:
                if (sources_.brokerButton) sources_.brokerButton();
                break;
            case statuspanel::ClickAction::TrafficTip:
                // The text is worked out at the click, so the tip keeps those figures until the
                // next click.
                if (StatusPanel* p = bar_.panel(panel)) {
                    p->setToolTip(statuspanel::TrafficText(read(sources_.broadcastByteCount),
                                                           read(sources_.totalDownloadBytes)));
                }
                break;
            case statuspanel::ClickAction::None:
                break;
        }
    });
}

void StatusPanelHandler::PanelDblClick(int panel) {
    trapped([&] {
        switch (statuspanel::OnDoubleClick(panel)) {
            case statuspanel::DoubleClickAction::DownloadManager:
                if (sources_.downloadManager) showAtPointer(sources_.downloadManager());
                break;
            case statuspanel::DoubleClickAction::DayPLSettings:
                if (sources_.daySettings) showAtPointer(sources_.daySettings());
                break;
            case statuspanel::DoubleClickAction::None:
                break;
        }
    });
}

void StatusPanelHandler::showAtPointer(QWidget* window) {
    if (!window) return;
    // setParent hides the window and replaces its flags, so the old flags are passed along with
    // Qt::Window, without which it would be embedded in the owner. A window that already has this
    // owner is left alone.
    if (owner_ && window->parentWidget() != owner_)
        window->setParent(owner_, window->windowFlags() | Qt::Window);
    // Read once, so that both moves use the same point even if the mouse moves on.
    const QPoint pointer = sources_.cursorPos ? sources_.cursorPos() : QCursor::pos();
    const QSize before = window->frameGeometry().size();
    window->move(statuspanel::PlaceAtPointer(pointer, before));
    window->setWindowModality(Qt::NonModal);
    window->show();
    // A window shown for the first time learns its frame only now; the corner goes back to the
    // pointer with the frame included.
    if (window->frameGeometry().size() != before) {
        window->move(statuspanel::PlaceAtPointer(pointer, window->frameGeometry().size()));
    }
    // Brings a window that was already open, perhaps behind others, to the front.
    window->raise();
}

}  // namespace zentor
