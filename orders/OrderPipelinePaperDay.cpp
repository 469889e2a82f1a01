// The order pipeline's paper day: each paper fill kept in the data folder as it is booked, and the
// day's fills taken back at the next start of the same day (PaperDay.h).

#include "orders/OrderPipeline.h"

#include "base/EventLog.h"
#include "marketdata/ContractLookup.h"
#include "marketdata/QuoteStore.h"
#include "orders/RequestStatus.h"
#include "platform/Clock.h"
#include "settings_store/RobotSettings.h"
#include "trademanager/MdlTradeManagerProfitAndLoss.h"
#include "trademanager/TradeManagerEntry.h"
#include "trademanager/TradeManagerServices.h"

#include <QDir>
#include <algorithm>

namespace zentor {

namespace {

constexpr std::uint32_t kPaperDayRed = 0x0000FF;

// "SELL NIFTY26DECFUT 50": how a position held on paper is named.
QString paperHeldText(const QString& side, const QString& tradingSymbol, std::int32_t quantity) {
    return side + QLatin1Char(' ') + tradingSymbol + QLatin1Char(' ') + QString::number(quantity);
}

QString paperRupeesOfPaise(std::int64_t paise) {
    return QString::number(static_cast<double>(paise) / 100.0, 'f', 2);
}

}  // namespace

// A line of the paper day from request r: `quantity` on `side` at `price`, with the request's own
// product, kind and time. Its contract is the one the master loaded now names the scrip by, which the
// next start finds it by; the request's own copy where the master no longer has the scrip.
PaperFill OrderPipeline::paperFillOf(const OrderRequest& r, const QString& side, std::int32_t quantity,
                                     double price) const {
    PaperFill fill;
    const HeldContract contract = ContractOfSymbol(services_.quotes, r.ScripID);
    fill.Contract = contract.Known() ? contract : HeldContract{r.Exchange, r.Token, r.TradingSymbol};
    fill.BuySell = side;
    fill.Quantity = quantity;
    fill.Price = price;
    fill.ProductType = r.ProductType;
    fill.InitiationType = r.InitiationType;
    fill.InitiatedBy = r.InitiatedBy;
    fill.OrderDate = r.OrderDate;
    fill.OrderStamp = r.OrderStamp;
    return fill;
}

void OrderPipeline::KeepPaperDayIn(const QString& path) { paperDay_.emplace(path); }

void OrderPipeline::foldFill(std::int32_t requestNo) {
    const OrderRequest& r = requests_.request(requestNo);
    const bool paper =
        paperDay_ && r.MadeInState == TradingStates::Paper && r.Status == OrderStatuses::Complete;
    const QDate today = services_.clock.now().date();
    // The first paper fill of a day the file does not hold yet starts it with what is held on paper
    // before this fill: a run left going over midnight keeps its positions in the new day's file.
    const std::vector<PaperFill> carried =
        paper && paperDay_->Day() != today ? heldOnPaper() : std::vector<PaperFill>{};
    transitions_.OrderTransitionsProcess(requestNo, OrderBookModes::Fill);
    if (!paper) return;
    const OrderRequest& filled = requests_.request(requestNo);
    PaperFill fill = paperFillOf(filled, filled.BuySell, BookedQuantity(filled), filled.OrderPrice);
    fill.Points = filled.Points;
    const bool failedBefore = paperDay_->WriteFailed();
    if (paperDay_->Record(today, fill, carried) || failedBefore) return;
    services_.eventLog.LogEvent(
        QStringLiteral("The paper day could not be written to ") +
            QDir::toNativeSeparators(paperDay_->Path()) +
            QStringLiteral(": a start again today would not take back the paper orders of "
                           "the day, their positions and booked P/L."),
        kPaperDayRed);
}

std::vector<PaperFill> OrderPipeline::heldOnPaper() const {
    std::vector<PaperFill> held;
    for (std::int32_t p = 1; p <= book_.positionUpperBound(); ++p) {
        const NetPosition& pos = book_.NetPositions[static_cast<std::size_t>(p)];
        if (!pos.HasRequest || pos.NetQty < 1 || pos.RequestLinks.size() < 2) continue;
        if (FilledAtBroker(pos, requests_)) continue;
        // Opened by the position's first order, at the average of what is held now.
        const OrderRequest& opening = requests_.request(pos.RequestLinks[1].RequestNo);
        held.push_back(paperFillOf(opening, pos.BuySell, pos.NetQty, pos.AvgPrice));
    }
    return held;
}

std::vector<std::int32_t> OrderPipeline::TakeInPaperDay() {
    std::vector<std::int32_t> scrips;
    if (!paperDay_ || paperDayTakenIn_) return scrips;
    paperDayTakenIn_ = true;
    try {
        const PaperDay::Taken taken = paperDay_->TakeDay(services_.clock.now().date());
        const QString file = QDir::toNativeSeparators(paperDay_->Path());
        if (taken.unreadable) {
            services_.eventLog.LogEvent(
                QStringLiteral("The paper day ") + file + QStringLiteral(" could not be read (") +
                    taken.damaged.join(QStringLiteral("; ")) +
                    QStringLiteral("): nothing of it is taken back") +
                    (taken.keptAside.isEmpty()
                         ? QStringLiteral(", and no paper fill of this run is written over it.")
                         : QStringLiteral("; it is kept as ") + QDir::toNativeSeparators(taken.keptAside) +
                               QLatin1Char('.')),
                kPaperDayRed);
            return scrips;
        }
        for (const QString& what : taken.damaged)
            services_.eventLog.LogEvent(
                QStringLiteral("The paper day ") + file + QStringLiteral(" could not be read at ") + what +
                    QStringLiteral(". That fill is not taken back; the line stays in the file."),
                kPaperDayRed);
        std::vector<HeldContract> contracts;
        for (const PaperFill& fill : taken.fills) contracts.push_back(fill.Contract);
        const std::vector<std::int32_t> numbers = FindContracts(services_.quotes, contracts);
        std::int32_t folded = 0;
        for (std::size_t i = 0; i < taken.fills.size(); ++i) {
            const PaperFill& fill = taken.fills[i];
            const std::int32_t scrip = numbers[i];
            if (scrip == 0) {
                services_.eventLog.LogEvent(
                    QStringLiteral("A paper fill of today is not in the symbol master: ") +
                        paperHeldText(fill.BuySell, fill.Contract.Name(), fill.Quantity) +
                        QStringLiteral(". It is not taken back; the line stays in ") + file +
                        QLatin1Char('.'),
                    kPaperDayRed);
                continue;
            }
            const std::int32_t n = newRequestOf(scrip, identity_.UserName);
            OrderRequest& r = requests_.request(n);
            // The Order Book shows the order's own time, not the take-in's.
            if (!fill.OrderDate.isEmpty()) {
                r.OrderDate = fill.OrderDate;
                r.OrderStamp = fill.OrderStamp;
            }
            r.BuySell = fill.BuySell;
            r.Quantity = fill.Quantity;
            r.OrderPrice = fill.Price;
            r.RefPrice = fill.Price;
            r.ProductType = fill.ProductType;
            r.InitiationType = fill.InitiationType;
            r.InitiatedBy = fill.InitiatedBy;
            r.Points = fill.Points;
            r.MadeInState = TradingStates::Paper;
            MoveRequest(r, RequestEvent::TakenIn, services_, OrderStatuses::Complete);
            r.Completed = true;
            // Queued as every paper order was: its P/L row counts from the take-in on.
            r.Queued = true;
            r.EndSettled = true;
            transitions_.OrderTransitionsProcess(n, OrderBookModes::Fill);
            ++folded;
            if (std::find(scrips.begin(), scrips.end(), scrip) == scrips.end()) scrips.push_back(scrip);
        }
        if (folded > 0) {
            QStringList held;
            for (const PaperFill& position : heldOnPaper())
                held << paperHeldText(position.BuySell, position.Contract.TradingSymbol, position.Quantity);
            std::int64_t bookedPaise = 0;
            for (std::int32_t row = 1; row <= book_.reportUpperBound(); ++row) {
                const PLReport& report = book_.PLReports[static_cast<std::size_t>(row)];
                if (report.Paper && report.HasRequest)
                    bookedPaise += MdlTradeManager::PaiseOf(report.SellValue) -
                                   MdlTradeManager::PaiseOf(report.BuyValue);
            }
            services_.eventLog.LogEvent(
                QStringLiteral("Paper day taken back from ") + file + QStringLiteral(": ") +
                    QString::number(folded) + QStringLiteral(" fills of today; held on paper: ") +
                    (held.isEmpty() ? QStringLiteral("nothing") : held.join(QStringLiteral(", "))) +
                    QStringLiteral("; booked on paper ") + paperRupeesOfPaise(bookedPaise) + QLatin1Char('.'),
                static_cast<std::uint32_t>(services_.settings.OthersTextColor));
        }
        services_.state.TradeViewRefreshRequest = true;
        settleRequests();
    } catch (const BasicError& error) {
        services_.LogFailure(QStringLiteral("TakeInPaperDay"), error.description(), error.number());
    }
    return scrips;
}

QString OrderPipeline::PaperAtQuit() const {
    QStringList held;
    for (const PaperFill& position : heldOnPaper())
        held << paperHeldText(position.BuySell, position.Contract.TradingSymbol, position.Quantity);
    if (held.isEmpty()) return {};
    const QString head =
        paperDay_ && !paperDay_->WriteFailed()
            ? QStringLiteral("On paper, taken back at the next start today: ")
            : QStringLiteral("On paper, lost at the quit (the paper day could not be written): ");
    return QStringLiteral("\r\n\r\n") + head + held.join(QStringLiteral(", "));
}

}  // namespace zentor
