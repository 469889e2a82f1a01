#include "shell/ToolbarRows.h"

#include <QDockWidget>
#include <QEvent>
#include <QLayout>
#include <QList>
#include <QMainWindow>
#include <QStyle>
#include <algorithm>
#include <utility>

namespace zentor {

ToolbarRows::ToolbarRows(QMainWindow& main) : QObject(&main), main_(main) {
    setObjectName(QStringLiteral("ToolbarRows"));
    main_.installEventFilter(this);
}

void ToolbarRows::watch(QDockWidget* dock) {
    if (!dock) return;
    std::erase_if(docks_, [](const QPointer<QDockWidget>& d) { return d.isNull(); });
    docks_.emplace_back(dock);
    dock->installEventFilter(this);
}

bool ToolbarRows::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &main_) {
        if (event->type() == QEvent::Resize && main_.width() != width_) arrangeSoon();
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            arrangeSoon();
            break;
        case QEvent::LayoutRequest:
            // A toolbar whose buttons changed their length (a caption that grew); a pane the
            // trader squeezed by its edge keeps that width until the rows are laid out again.
            if (auto* dock = qobject_cast<QDockWidget*>(watched); dock && lengths_.value(dock) != need(dock))
                arrangeSoon();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

void ToolbarRows::arrangeSoon() {
    if (pending_ || arranging_) return;
    pending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            pending_ = false;
            arrange();
        },
        Qt::QueuedConnection);
}

int ToolbarRows::need(const QDockWidget* dock) { return dock->sizeHint().width(); }

void ToolbarRows::toolbarsAtTop(std::vector<QDockWidget*>& shown, std::vector<QDockWidget*>& hidden) const {
    for (const QPointer<QDockWidget>& dock : docks_) {
        if (!dock || dock->isFloating() || main_.dockWidgetArea(dock) != Qt::TopDockWidgetArea) continue;
        (dock->isHidden() ? hidden : shown).push_back(dock);
    }
    std::stable_sort(shown.begin(), shown.end(), [](const QDockWidget* a, const QDockWidget* b) {
        const QRect ra = a->geometry(), rb = b->geometry();
        return ra.top() != rb.top() ? ra.top() < rb.top() : ra.left() < rb.left();
    });
}

int ToolbarRows::room() const {
    // The band at the top spans the main window but for the side bands that own its corners.
    int room = main_.width();
    for (const auto& [corner, side] : {std::pair{Qt::TopLeftCorner, Qt::LeftDockWidgetArea},
                                       std::pair{Qt::TopRightCorner, Qt::RightDockWidgetArea}}) {
        if (main_.corner(corner) != side) continue;
        int band = 0;
        for (QDockWidget* dock : main_.findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!dock->isHidden() && !dock->isFloating() && main_.dockWidgetArea(dock) == side)
                band = std::max(band, dock->width());
        }
        if (band > 0) room -= band + separator();
    }
    return room;
}

int ToolbarRows::separator() const {
    return main_.style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, &main_);
}

ToolbarRows::Rows ToolbarRows::wantedRows(const std::vector<QDockWidget*>& shown) const {
    const int room = this->room();
    const int gap = separator();
    Rows rows;
    int used = 0;
    for (QDockWidget* dock : shown) {
        const int length = need(dock);
        if (!rows.empty() && used + gap + length <= room) {
            rows.back().push_back(dock);
            used += gap + length;
        } else {
            rows.push_back({dock});
            used = length;
        }
    }
    return rows;
}

ToolbarRows::Rows ToolbarRows::presentRows(const std::vector<QDockWidget*>& shown) {
    Rows rows;
    int top = 0;
    for (QDockWidget* dock : shown) {
        if (rows.empty() || dock->geometry().top() != top) {
            rows.emplace_back();
            top = dock->geometry().top();
        }
        rows.back().push_back(dock);
    }
    return rows;
}

void ToolbarRows::arrange() {
    if (arranging_) return;
    arranging_ = true;
    width_ = main_.width();
    // The docks' places as the layout has them now, not as it had them before the last change.
    if (QLayout* layout = main_.layout()) layout->activate();
    std::vector<QDockWidget*> shown;
    std::vector<QDockWidget*> hidden;
    toolbarsAtTop(shown, hidden);
    if (!shown.empty()) {
        const Rows wanted = wantedRows(shown);
        const Rows present = presentRows(shown);
        const bool moved = present != wanted;
        if (moved) {
            const int before = rowsHeight(present, true);
            rebuild(wanted, hidden);
            keepBandBelow(rowsHeight(wanted, false) - before);
        }
        for (const std::vector<QDockWidget*>& row : wanted) {
            QList<QDockWidget*> docks;
            QList<int> lengths;
            bool squeezed = moved;
            for (QDockWidget* dock : row) {
                docks << dock;
                lengths << need(dock);
                lengths_.insert(dock, need(dock));
                squeezed = squeezed || dock->width() < need(dock);
            }
            if (squeezed) main_.resizeDocks(docks, lengths, Qt::Horizontal);
        }
    }
    arranging_ = false;
}

int ToolbarRows::rowsHeight(const Rows& rows, bool asShown) const {
    int height = rows.empty() ? 0 : -separator();
    for (const std::vector<QDockWidget*>& row : rows) {
        int tallest = 0;
        for (QDockWidget* dock : row)
            tallest = std::max(tallest, asShown ? dock->height() : dock->sizeHint().height());
        height += separator() + tallest;
    }
    return height;
}

void ToolbarRows::keepBandBelow(int grown) {
    if (grown == 0) return;
    QDockWidget* band = nullptr;
    for (QDockWidget* dock : main_.findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (dock->isHidden() || dock->isFloating() || main_.dockWidgetArea(dock) != Qt::TopDockWidgetArea)
            continue;
        if (std::find(docks_.begin(), docks_.end(), dock) != docks_.end()) continue;
        if (!band || dock->height() > band->height()) band = dock;
    }
    if (band)
        main_.resizeDocks({band}, {std::max(band->minimumSizeHint().height(), band->height() - grown)},
                          Qt::Vertical);
}

void ToolbarRows::rebuild(const Rows& rows, const std::vector<QDockWidget*>& hidden) {
    // The main window's docking places a pane only beside or below another pane. Every toolbar but
    // the first leaves for the end of the band at the top, so the first stands alone where its row
    // was; the heads of the rows go one below the other under it, and each row's others beside its
    // head. A hidden toolbar waits at the end of the last row, where it shows when it is opened
    // until the rows are laid out again.
    QDockWidget* first = rows.front().front();
    for (const std::vector<QDockWidget*>& row : rows)
        for (QDockWidget* dock : row)
            if (dock != first) main_.addDockWidget(Qt::TopDockWidgetArea, dock, Qt::Vertical);
    for (QDockWidget* dock : hidden) main_.addDockWidget(Qt::TopDockWidgetArea, dock, Qt::Vertical);
    QDockWidget* above = first;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        main_.splitDockWidget(above, rows[r].front(), Qt::Vertical);
        above = rows[r].front();
    }
    QList<QDockWidget*> heads;
    QList<int> heights;
    for (const std::vector<QDockWidget*>& row : rows) {
        int height = 0;
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0) main_.splitDockWidget(row[i - 1], row[i], Qt::Horizontal);
            height = std::max(height, row[i]->sizeHint().height());
        }
        heads << row.front();
        heights << height;
    }
    QDockWidget* last = rows.back().back();
    for (QDockWidget* dock : hidden) {
        main_.splitDockWidget(last, dock, Qt::Horizontal);
        last = dock;
    }
    main_.resizeDocks(heads, heights, Qt::Vertical);
}

}  // namespace zentor
