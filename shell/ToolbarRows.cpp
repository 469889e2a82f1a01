#include "shell/ToolbarRows.h"

#include <QDockWidget>
#include <QEvent>
#include <QLayout>
#include <QList>
#include <QMainWindow>
#include <QStyle>
#include <algorithm>
#include <cstdint>
#include <functional>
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
    std::vector<int> lengths;
    for (QDockWidget* dock : shown) lengths.push_back(need(dock));
    // As few rows as filling each row in turn takes.
    std::size_t fewest = 0;
    int used = 0;
    for (const int length : lengths) {
        if (fewest > 0 && used + gap + length <= room) {
            used += gap + length;
        } else {
            ++fewest;
            used = length;
        }
    }
    // Over those rows the toolbars, in their order, share the width out as evenly as they can (the
    // least sum of the rows' squared lengths): filled in turn, the last row could hold one short
    // toolbar beside an empty band the width of the screen while the rows above stand full.
    std::vector<std::size_t> best;  // where each row but the first starts
    std::int64_t bestSpread = -1;
    std::vector<std::size_t> starts;
    const std::function<void(std::size_t, std::int64_t)> split = [&](std::size_t from, std::int64_t spread) {
        const bool last = starts.size() + 1 == fewest;
        int length = -gap;
        for (std::size_t end = from; end < lengths.size(); ++end) {
            length += gap + lengths[end];
            // A row holds what fits, or one toolbar longer than the band alone.
            if (length > room && end > from) return;
            const std::int64_t sum = spread + std::int64_t{length} * length;
            if (last) {
                if (end + 1 == lengths.size() && (bestSpread < 0 || sum < bestSpread)) {
                    best = starts;
                    bestSpread = sum;
                }
                continue;
            }
            if (end + 1 == lengths.size()) return;
            starts.push_back(end + 1);
            split(end + 1, sum);
            starts.pop_back();
        }
    };
    if (!lengths.empty()) split(0, 0);
    Rows rows(1);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (std::find(best.begin(), best.end(), i) != best.end()) rows.emplace_back();
        rows.back().push_back(shown[i]);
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
