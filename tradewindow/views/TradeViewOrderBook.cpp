#include "orders/OrderRequest.h"
#include "platform/DateTime.h"
#include "settings_store/RobotSettings.h"
#include "trademanager/TradeManagerServices.h"
#include "tradewindow/views/TradeViewCommon.h"
#include "tradewindow/views/TradeViews.h"

#include <exception>

namespace zentor::views {

using namespace detail;

namespace {

constexpr int kRowHeight = 300;
constexpr int kColSide = 8;
constexpr int kColPoint = 11;
constexpr int kLastCol = 16;

// Not ended yet: queued, working at the broker, or of a fate not known yet.
bool working(const OrderRequest& o) {
    return o.Status == OrderStatuses::Pending || o.Status == OrderStatuses::Process ||
           o.Status == OrderStatuses::Unknown;
}

// The completed view holds every order that filled, also one that filled in part (cancelled or
// refused for the rest, or still working): what it filled is a position the trader holds.
bool belongs(std::int32_t orderStatus, const OrderRequest& o) {
    const bool complete = o.Status.toUpper() == QLatin1String("COMPLETE");
    if (orderStatus == 1) return complete || BookedQuantity(o) > 0;
    if (orderStatus == 2) return !complete;
    return orderStatus == 0;
}

// The quantity, with the part filled of an order still working or that did not fill whole
// (cancelled with the rest): "25/50", "0/50", read in the column the trader reads quantities in.
QString quantityText(const OrderRequest& o) {
    const std::int32_t filled = BookedQuantity(o);
    if ((filled > 0 || working(o)) && filled < o.Quantity) return QString::number(filled) + QLatin1Char('/') + QString::number(o.Quantity);
    return QString::number(o.Quantity);
}

}  // namespace

QString InitiationTypeText(std::int32_t initiationType) {
    switch (initiationType) {
        case 1:
            return QStringLiteral("Entry");
        case 2:
            return QStringLiteral("Exit");
        case 3:
            return QStringLiteral("PartialExit");
        case 4:
            return QStringLiteral("Average");
        case 5:
            return QStringLiteral("Reverse");
        default:
            return QStringLiteral("-");
    }
}

QString InitiatedByText(std::int32_t initiatedBy) {
    if (initiatedBy == 1) return QStringLiteral("System");
    if (initiatedBy == 2) return QStringLiteral("Customer");
    return QStringLiteral("-");
}

QString TimeOfDayText(const QString& dateText) {
    const auto when = dt::parseDateTime(dateText);
    return when ? dt::formatTime12(*when) : QString();
}

void LoadOrderBooks(TradeViewGrid& grid, const TradeViewSources& sources, std::int32_t orderStatus) {
    try {
        grid.setRows(1);
        grid.setStretchLastColumn(true);
        grid.setEditable(false);
        const OrderRequestState& requests = sources.requests;
        const std::int32_t n = requests.requestUpperBound();
        grid.setRows(n + 1);
        const RobotSettings& s = sources.tm.settings;
        const bool besideLive = holdsLiveOrders(sources.tm.state, requests);
        int k = 0;
        for (std::int32_t q = n; q >= 1; --q) {
            ++k;
            const OrderRequest& o = requests.request(q);
            if (!belongs(orderStatus, o)) {
                grid.setRowHidden(k, true);
                continue;
            }
            grid.setRowHeight(k, kRowHeight);
            describeRow(grid, k, o.RecordNo, o.ScripID, o);
            grid.setText(k, kColSide, o.BuySell);
            grid.setText(k, 9, quantityText(o));
            grid.setText(k, 10, text(o.OrderPrice));
            grid.setText(k, kColPoint, text(o.Points));
            const QString time = TimeOfDayText(o.OrderDate);
            grid.setText(k, 12, time.isEmpty() ? QStringLiteral("-") : time);
            grid.setText(k, 13, orderNoText(o, besideLive));
            grid.setText(k, 14, o.Status);
            grid.setText(k, 15, InitiationTypeText(KindShown(o)));
            grid.setText(k, 16, InitiatedByText(o.InitiatedBy));

            const OleColour rowColour =
                sideColour(grid.text(k, kColSide), ole(s.PositiveTextColor), ole(s.NegativeTextColor));
            for (int c = 0; c <= kLastCol; ++c) grid.setForeColor(k, c, rowColour);
            const double points = cellNumber(grid, k, kColPoint);
            if (points != 0) {
                grid.setForeColor(k, kColPoint,
                                  signColour(points, ole(s.PositiveTextColor), ole(s.NegativeTextColor)));
                grid.setBold(k, kColPoint, true);
            }
        }
    } catch (const std::exception&) {
        // The load stops where it failed; the rows written so far stay.
    }
}

}  // namespace zentor::views
