#include "shell/DockFrame.h"

#include "platform/BasicError.h"
#include "platform/RegistryStore.h"

#include <QDockWidget>
#include <QEvent>
#include <QMainWindow>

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
    dock_->setFeatures(features);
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
        } else {
            // A pane without a reference starts a band of its own: below the others at the top,
            // beside them at the sides.
            main_.addDockWidget(area, dock_, orientationOf(area));
        }
        sizePending_ = size_ > 0 && !againstReference;
    } else if (againstReference) {
        dock_->setFloating(false);
        main_.tabifyDockWidget(reference->dock(), dock_);
    } else {
        if (main_.dockWidgetArea(dock_) == Qt::NoDockWidgetArea)
            main_.addDockWidget(Qt::TopDockWidgetArea, dock_);
        dock_->setFloating(true);
        if (size_ > 0) dock_->resize(size_, dock_->height());
    }
    placed_ = true;
}

void DockPane::PaneVisible(bool visible) {
    if (!dock_) return;
    if (visible && !placed_) place();
    const bool was = PaneVisible();
    dock_->setVisible(visible);
    if (visible) dock_->raise();  // a tab comes to the front
    if (visible && sizePending_) {
        sizePending_ = false;
        main_.resizeDocks({dock_.data()}, {size_}, orientationOf(main_.dockWidgetArea(dock_)));
    }
    if (was == visible) return;
    if (visible) {
        Q_EMIT OnShown();
    } else {
        Q_EMIT OnHidden();
    }
}

bool DockPane::PaneVisible() const { return dock_ && !dock_->isHidden(); }

bool DockPane::eventFilter(QObject* watched, QEvent* event) {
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
        const bool was = PaneVisible();
        const bool handled = QObject::eventFilter(watched, event);
        if (was)
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (!PaneVisible()) Q_EMIT OnHidden();
                },
                Qt::QueuedConnection);
        return handled;
    }
    return QObject::eventFilter(watched, event);
}

DockFrame::DockFrame(QMainWindow& main, RegistryStore& registry) : main_(main), registry_(registry) {
    // Tabs of panes placed against one another sit at the panes' top, as the kit showed them.
    main_.setDockOptions(main_.dockOptions() | QMainWindow::AllowTabbedDocks | QMainWindow::AllowNestedDocks);
}

DockFrame::~DockFrame() = default;

DockPane* DockFrame::CreatePane(QWidget* window, const QString& objectName, const QString& caption) {
    auto* dock = new QDockWidget(caption, &main_);
    dock->setObjectName(objectName);
    dock->setWidget(window);
    dock->hide();
    auto* pane = new DockPane(main_, dock);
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
    return true;
}

}  // namespace zentor
