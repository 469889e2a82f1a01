#include "shell/DockFrame.h"

#include "platform/BasicError.h"
#include "platform/RegistryStore.h"
#include "shell/ToolbarRows.h"

#include <QDockWidget>
#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QToolBar>

#include <algorithm>

namespace zentor {

namespace {

Qt::DockWidgetArea areaOf(DockStyle style) {
    switch (style) {
        case DockStyle::DockToLeft:
            return Qt::LeftDockWidgetArea;
        case DockStyle::DockToTop:
            return Qt::TopDockWidgetArea;
        case DockStyle::DockToRight:
            return Qt::RightDockWidgetArea;
        case DockStyle::DockToBottom:
            return Qt::BottomDockWidgetArea;
        case DockStyle::DockToNone:
            break;
    }
    return Qt::NoDockWidgetArea;
}

// Beside other panes a window keeps a size at which its controls can still be read, up to the
// size it was made at; a window with sizes of its own (a toolbar's height) keeps them.
void keepUsable(QWidget& window, const QString& name, const QSize& design) {
    // A toolbar band keeps the sizes its toolbar gives it.
    if (name.startsWith(QLatin1String("FrmToolbar"))) return;
    constexpr int kUsableWidth = 200;
    if (window.minimumWidth() == 0 && window.maximumWidth() == QWIDGETSIZE_MAX)
        window.setMinimumWidth(std::min(kUsableWidth, design.width()));
    // Its height minimum comes with a place at a side (DockPane::place): in the bands at the top
    // and the bottom the charts need the height more.
}

constexpr int kSideUsableHeight = 120;

// Every shown pane of the main window at the size its settings ask for, but for the bands that
// asked for the whole window: they keep what the others leave.
void keepRequestedSizes(QMainWindow& main) {
    std::vector<DockPane*> panes;
    for (QDockWidget* dock : main.findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (auto* pane = dock->findChild<DockPane*>(QString(), Qt::FindDirectChildrenOnly)) panes.push_back(pane);
    for (DockPane* pane : panes)
        if (!pane->asksForWholeWindow()) pane->keepRequestedSize();
}

Qt::Orientation orientationOf(Qt::DockWidgetArea area) {
    return area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea ? Qt::Horizontal : Qt::Vertical;
}

}  // namespace

DockPane::DockPane(QMainWindow& main, QDockWidget* dock) : QObject(dock), main_(main), dock_(dock) {
    setObjectName(QStringLiteral("FDPane1"));
    dock->installEventFilter(this);
    PinState(PinType::Pinned);
}

void DockPane::InitDockHW(std::int32_t size) {
    if (size < 0) throw BasicError::invalidProcedureCall();
    size_ = size;
}

void DockPane::PinState(PinType pin) {
    pin_ = pin;
    QDockWidget::DockWidgetFeatures features = QDockWidget::NoDockWidgetFeatures;
    if (pin == PinType::Pinned) features = QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable;
    if (pin == PinType::UnPinned) {
        features = QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                   QDockWidget::DockWidgetFloatable;
    }
    // Where its title bar stands is the pane's place's business (fitToolbarTo), not the pin's.
    dock_->setFeatures(features | (dock_->features() & QDockWidget::DockWidgetVerticalTitleBar));
}

bool DockPane::docked() const {
    return dock_ && !dock_->isFloating() && main_.dockWidgetArea(dock_) != Qt::NoDockWidgetArea;
}

void DockPane::place() {
    const Qt::DockWidgetArea area = areaOf(style_);
    DockPane* reference = reference_.data();
    if (reference == this) {
        if (main_.dockWidgetArea(dock_) != Qt::NoDockWidgetArea || dock_->isFloating()) {
            placed_ = true;
            return;
        }
        reference = nullptr;
    }
    const bool againstReference = reference && reference->docked();
    bool tabbed = false;
    if (area != Qt::NoDockWidgetArea) {
        dock_->setFloating(false);
        if (againstReference) {
            const Qt::DockWidgetArea refArea = main_.dockWidgetArea(reference->dock());
            // A pane beside its reference shares the reference's dock area.
            const Qt::Orientation beside = (area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea)
                                               ? Qt::Horizontal
                                               : Qt::Vertical;
            main_.addDockWidget(refArea, dock_);
            main_.splitDockWidget(reference->dock(), dock_, beside);
        } else if (QDockWidget* shown = size_ <= 0 && !isToolbarBand() ? shownPaneIn(area) : nullptr) {
            // A window opened without a size of its own joins the tabs of a window already shown
            // there and takes its room: a band of its own would squeeze both to a sliver.
            main_.tabifyDockWidget(shown, dock_);
            tabbed = true;
        } else {
            // A pane without a reference starts a band of its own: below the others at the top,
            // beside them at the sides.
            main_.addDockWidget(area, dock_, orientationOf(area));
        }
        sizePending_ = !againstReference && !tabbed;
        if (isToolbarBand()) fitToolbarTo(main_.dockWidgetArea(dock_));
        // At a side the window keeps a readable height under the bands above and below it.
        QWidget* window = dock_->widget();
        if (window && orientationOf(main_.dockWidgetArea(dock_)) == Qt::Horizontal && !isToolbarBand() &&
            window->minimumHeight() == 0 && window->maximumHeight() == QWIDGETSIZE_MAX)
            window->setMinimumHeight(std::min(kSideUsableHeight, designSize_.height()));
    } else if (againstReference) {
        dock_->setFloating(false);
        main_.tabifyDockWidget(reference->dock(), dock_);
    } else {
        // A floating pane joins no dock area: added to one, even for a moment, it would squeeze
        // the band it joined and leave that band squeezed when it floats off.
        dock_->setFloating(true);
        fitFloating();
    }
    placed_ = true;
}

void DockPane::fitToolbarTo(Qt::DockWidgetArea area) {
    QWidget* window = dock_->widget();
    if (!window) return;
    // In a band at the top or the bottom the pane's title bar stands at its left end, as a
    // toolbar's grip does: a row of toolbars is one button high, not a caption and a button. The
    // colour palette too, or its caption would make its row taller than the others and leave an
    // empty band beside it.
    const bool side = orientationOf(area) == Qt::Horizontal;
    dock_->setFeatures(side ? dock_->features() & ~QDockWidget::DockWidgetVerticalTitleBar
                            : dock_->features() | QDockWidget::DockWidgetVerticalTitleBar);
    auto* toolbar = window->findChild<QToolBar*>();
    if (!toolbar) return;
    // At a side the toolbar stands upright, one button wide (a band one button high would take
    // the side's width along its buttons' length); at the top or the bottom it keeps its own sizes.
    if (!side) return;
    toolbar->setOrientation(Qt::Vertical);
    window->setMinimumSize(0, 0);
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window->setFixedWidth(toolbar->sizeHint().width());
}

void DockPane::keepRequestedSize() {
    if (!dock_ || !PaneVisible() || !docked()) return;
    const Qt::DockWidgetArea area = main_.dockWidgetArea(dock_);
    const Qt::Orientation across = orientationOf(area);
    if (isToolbarBand()) {
        // A toolbar band keeps the height (at a side the width) of its buttons.
        QWidget* window = dock_->widget();
        if (!window) return;
        const QSize want = window->sizeHint();
        main_.resizeDocks({dock_.data()}, {across == Qt::Horizontal ? want.height() : want.width()},
                          across == Qt::Horizontal ? Qt::Vertical : Qt::Horizontal);
        return;
    }
    // A pane that asked for a size of less than half the main window has it again; the pane that
    // asked for the whole window (the charts' band) takes all it can, and the others then take
    // their own sizes back from it.
    if (size_ > 0) main_.resizeDocks({dock_.data()}, {size_}, across);
}

bool DockPane::asksForWholeWindow() const {
    if (!dock_ || size_ <= 0) return false;
    const Qt::Orientation across = orientationOf(main_.dockWidgetArea(dock_));
    return size_ > (across == Qt::Horizontal ? main_.width() : main_.height()) / 2;
}

bool DockPane::isToolbarBand() const {
    return dock_ && dock_->objectName().startsWith(QLatin1String("FrmToolbar"));
}

QDockWidget* DockPane::shownPaneIn(Qt::DockWidgetArea area) const {
    for (QDockWidget* other : main_.findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (other == dock_ || other->isHidden() || other->isFloating()) continue;
        if (other->objectName().startsWith(QLatin1String("FrmToolbar"))) continue;
        if (main_.dockWidgetArea(other) == area) return other;
    }
    return nullptr;
}

std::int32_t DockPane::dockedExtent(Qt::Orientation across) const {
    const bool wide = across == Qt::Horizontal;
    std::int32_t extent = size_;
    // A toolbar band without a size keeps what its toolbar asks for.
    if (extent <= 0 && isToolbarBand()) return 0;
    if (extent <= 0 && designSize_.isValid()) extent = wide ? designSize_.width() : designSize_.height();
    // A pane takes at most half the main window, so the panes beside it keep room of their own.
    const int half = (wide ? main_.width() : main_.height()) / 2;
    if (size_ <= 0 && extent > half) extent = half;
    return extent;
}

void DockPane::fitFloating() {
    QSize want = designSize_.isValid() && !designSize_.isEmpty() ? designSize_ : dock_->sizeHint();
    if (size_ > 0) want.setWidth(size_);
    want = want.expandedTo(dock_->minimumSizeHint());
    const QRect client(main_.mapToGlobal(QPoint(0, 0)), main_.size());
    QRect room = client;
    if (const QWidget* menu = main_.menuWidget(); menu && menu->isVisible())
        room.setTop(menu->mapToGlobal(QPoint(0, menu->height())).y());
    if (const QScreen* screen = main_.screen()) {
        room &= screen->availableGeometry();
        if (room.height() < 100 || room.width() < 100) room = screen->availableGeometry();
    }
    // The frame of a floating window lies around this rectangle: leave it room.
    const QSize frame = (dock_->frameGeometry().size() - dock_->geometry().size()).expandedTo(QSize(16, 40));
    want = want.boundedTo(room.size() - frame);
    QRect at(QPoint(0, 0), want);
    at.moveCenter(room.center());
    dock_->setGeometry(at);
}

void DockPane::PaneVisible(bool visible) {
    if (!dock_) return;
    if (visible && !placed_) place();
    dock_->setVisible(visible);
    if (visible) BringToFront();
    if (visible && sizePending_) {
        sizePending_ = false;
        const Qt::Orientation across = orientationOf(main_.dockWidgetArea(dock_));
        if (const std::int32_t extent = dockedExtent(across); extent > 0)
            main_.resizeDocks({dock_.data()}, {extent}, across);
    }
    report();
}

void DockPane::BringToFront() {
    if (!dock_ || dock_->isHidden()) return;
    // The main window shows a raised pane's tab by finding it in the tab bars its last layout
    // made. A pane placed since then has no tab there yet, and its raise would leave another
    // pane's tab in front: the chart a restart reopens in the place of the one the login showed
    // stayed behind the Browser's empty tab. The layout is brought up to date first.
    if (!dock_->isFloating())
        if (QLayout* layout = main_.layout()) layout->activate();
    dock_->raise();
}

void DockPane::report() {
    const bool visible = PaneVisible();
    if (visible == reported_) return;
    reported_ = visible;
    if (visible) {
        Q_EMIT OnShown();
    } else {
        Q_EMIT OnHidden();
    }
}

bool DockPane::PaneVisible() const { return dock_ && !dock_->isHidden(); }

bool DockPane::eventFilter(QObject* watched, QEvent* event) {
    // Shown or hidden by anyone (a loaded arrangement too): the window's menu item follows.
    if (watched == dock_ && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        QMetaObject::invokeMethod(this, [this] { report(); }, Qt::QueuedConnection);
    // The trader closing the pane with its title-bar button.
    if (watched == dock_ && event->type() == QEvent::Close) {
        if (closeRequest) {
            event->ignore();
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (closeRequest) closeRequest();
                },
                Qt::QueuedConnection);
            return true;
        }
        const bool handled = QObject::eventFilter(watched, event);
        QMetaObject::invokeMethod(this, [this] { report(); }, Qt::QueuedConnection);
        return handled;
    }
    return QObject::eventFilter(watched, event);
}

DockFrame::DockFrame(QMainWindow& main, RegistryStore& registry) : main_(main), registry_(registry) {
    // Tabs of panes placed against one another sit at the panes' top, as the kit showed them.
    main_.setDockOptions(main_.dockOptions() | QMainWindow::AllowTabbedDocks | QMainWindow::AllowNestedDocks);
    // The side bands run the main window's full height: a pane at a side (the stock panel, the
    // studies toolbar) keeps its rows however much height the bands at the top and the bottom
    // take, and no empty middle row is left between them.
    main_.setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    main_.setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);
    // The right side's band runs up to the menu bar: the studies toolbar standing there keeps the
    // height of all its buttons below the rows of toolbars and the market watch at the top.
    main_.setCorner(Qt::TopRightCorner, Qt::RightDockWidgetArea);
    toolbarRows_ = new ToolbarRows(main_);
}

void DockFrame::KeepRequestedSizes() {
    toolbarRows_->arrange();
    keepRequestedSizes(main_);
}

DockFrame::~DockFrame() = default;

DockPane* DockFrame::CreatePane(QWidget* window, const QString& objectName, const QString& caption) {
    auto* dock = new QDockWidget(caption, &main_);
    dock->setObjectName(objectName);
    const QSize design = window ? window->size() : QSize();
    if (window) keepUsable(*window, objectName, design);
    dock->setWidget(window);
    dock->hide();
    auto* pane = new DockPane(main_, dock);
    pane->setDesignSize(design);
    if (objectName.startsWith(QLatin1String("FrmToolbar"))) toolbarRows_->watch(dock);
    // A dock made after its saved states were loaded takes its saved place.
    if (main_.restoreDockWidget(dock)) pane->setPlaced(true);
    panes_.emplace_back(pane);
    return pane;
}

void DockFrame::DestroyPane(DockPane* pane) {
    if (!pane) return;
    QDockWidget* dock = pane->dock();
    std::erase_if(panes_, [pane](const QPointer<DockPane>& p) { return p.isNull() || p == pane; });
    if (!dock) return;
    main_.removeDockWidget(dock);
    delete dock;
}

void DockFrame::ClearLayout() {
    std::erase_if(panes_, [](const QPointer<DockPane>& p) { return p.isNull(); });
    for (DockPane* pane : panes_) pane->setPlaced(false);
}

bool DockFrame::SaveStates(const QString& name) {
    const QString key = QStringLiteral("Software\\") + name;
    return registry_.createKey(HKEY_CURRENT_USER, key) &&
           registry_.setValue(HKEY_CURRENT_USER, key, StatesValueName(), RegType::Binary, main_.saveState());
}

bool DockFrame::LoadStates(const QString& name) {
    const auto value =
        registry_.value(HKEY_CURRENT_USER, QStringLiteral("Software\\") + name, StatesValueName());
    if (!value || value->type != RegType::Binary) return false;
    if (!main_.restoreState(value->data)) return false;
    std::erase_if(panes_, [](const QPointer<DockPane>& p) { return p.isNull(); });
    for (DockPane* pane : panes_) {
        QDockWidget* dock = pane->dock();
        pane->setPlaced(dock && (dock->isFloating() || main_.dockWidgetArea(dock) != Qt::NoDockWidgetArea));
    }
    // A loaded arrangement may have been saved on a wider or a narrower screen.
    toolbarRows_->arrange();
    return true;
}

}  // namespace zentor
