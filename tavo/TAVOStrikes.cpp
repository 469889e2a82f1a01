// Strike selection and the option and underlying lookups of a portfolio.

#include "base/MdlCommFunction.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "tavo/MdlTAVOPortfolioManager.h"
#include "tavo/TAVOServices.h"
#include "tavo/TAVOState.h"
#include "trademanager/TradeManagerPorts.h"

#include <cmath>

namespace zentor::MdlTAVOPortfolioManager {

namespace {

// The rounding class of a strike step: 7 rounds to 50s, 8 to 100s. Other steps have none.
std::int32_t strikeClassOf(std::int32_t step) {
    if (step == 50) return 7;
    if (step == 100) return 8;
    throw BasicError::invalidProcedureCall();
}

// The rounding class and the tolerance travel together because callNearest and putNearest need
// both. The class stays fixed for a portfolio's step, while the tolerance is set per moneyness
// before a strike is asked for.
struct StrikeRounding {
    std::int32_t tickClass = 0;
    std::int32_t tolerance = 0;

    std::int32_t down(std::int64_t x) const {
        return basic::toInt32(MdlCommFunction::RoundToTickSize(static_cast<double>(x), tickClass, 1));
    }
    std::int32_t up(std::int64_t x) const {
        return basic::toInt32(MdlCommFunction::RoundToTickSize(static_cast<double>(x), tickClass, 2));
    }
    // The call starts from the strike at or below the price, the put from the one above; each
    // takes the other side's strike when its own lies farther than the tolerance.
    std::int32_t callNearest(std::int64_t x) const {
        // With step 50, a tolerance of about 17 and a price of 22010, 22000 is 10 away and stays.
        // At 22025 the distance of 25 is too far, so the call moves up to 22050.
        std::int32_t r = down(x);
        if (std::llabs(x - r) > tolerance) r = up(x);
        return r;
    }
    std::int32_t putNearest(std::int64_t x) const {
        std::int32_t r = up(x);
        // The second strike is taken without measuring it again. At 22025 with step 50 the put
        // drops from 22050 to 22000 while the call rises to 22050, so the two strikes can differ
        // even at the money.
        if (std::llabs(x - r) > tolerance) r = down(x);
        return r;
    }
};

QString text(std::int64_t n) { return QString::number(n); }

}  // namespace

// Returns true just when both option ids were found by this call. False covers a call that had
// nothing to do as well as a failed search, and only the failed search stops the portfolio.
bool TAVOStrickeSelection(const TAVOServices& services, std::int32_t index, std::int32_t price) {
    const QString procedure = QStringLiteral("TAVOStrickeSelection");
    TAVOPortfolio* portfolio = nullptr;
    try {
        // This lookup has its own handler because the later one writes to the portfolio, which
        // must exist by then.
        portfolio = &services.tavo.at(index);
    } catch (const BasicError& error) {
        services.LogFailure(procedure, error.description(), error.number());
        return false;
    }
    TAVOPortfolio& p = *portfolio;
    // Strikes are chosen once, after the initial prices are in. Leaving here touches neither the
    // strikes nor Running, so the call can be repeated until a usable price comes.
    if (price <= 0 || !p.InitPricesDone || p.InitStrikesDone) return false;

    try {
        const std::int64_t step = p.StrikeDifference;
        // A step other than 50 or 100 throws here, before either strike is changed.
        StrikeRounding r{strikeClassOf(p.StrikeDifference), 0};
        switch (p.MoneynessID) {
            case TAVOMoneyness::ITM:
                // With step 100, Strike 100 and price 22030, the call rounds 21930 to 22000, since
                // 21900 is 30 away and the tolerance is 25. Adding 100 and taking off 100 leaves
                // 22000. The put rounds 22130 to 22100 and stays there.
                r.tolerance = basic::toInt32(step / 4.0);
                p.CallStrike = basic::toInt32(static_cast<double>(r.callNearest(price - step) + step - p.Strike));
                p.PutStrike = basic::toInt32(static_cast<double>(r.putNearest(price + step) - step + p.Strike));
                break;
            case TAVOMoneyness::ATM:
                r.tolerance = basic::toInt32(step / 3.0);
                p.CallStrike = r.callNearest(price);
                p.PutStrike = r.putNearest(price);
                break;
            case TAVOMoneyness::OTM:
                // Strike pushes both legs outwards: at step 50, price 22010 and Strike 200 both
                // sides round to 22000, giving a 22200 call and a 21800 put.
                r.tolerance = basic::toInt32(step / 3.0);
                p.CallStrike = basic::toInt32(static_cast<double>(std::int64_t{r.callNearest(price)} + p.Strike));
                p.PutStrike = basic::toInt32(static_cast<double>(std::int64_t{r.putNearest(price)} - p.Strike));
                break;
            default:
                break;  // the strikes stay as they were and are looked up as they are
        }
        p.CallScripId = GetStrikeToScripCode(services, p.Underlying, p.CallStrike, QStringLiteral("CE"));
        p.PutScripId = GetStrikeToScripCode(services, p.Underlying, p.PutStrike, QStringLiteral("PE"));
    } catch (const BasicError& error) {
        // A step without a rounding class or a strike beyond 32 bits: no strikes can be chosen.
        services.LogFailure(procedure, error.description(), error.number());
        // Clearing both ids sends the failure into the not-found branch below, even when the call
        // had already been found.
        p.CallScripId = 0;
        p.PutScripId = 0;
    }

    if (p.CallScripId > 0 && p.PutScripId > 0) {
        p.InitStrikesDone = true;
        services.LogNotice(QStringLiteral("A new strike has been added for ") + p.Underlying + QStringLiteral(" @ ") +
                           text(price) + QStringLiteral(" with the Moneyness ") + p.Moneyness + QStringLiteral("@") +
                           text(p.StrikeDifference) + QStringLiteral(" ") + text(p.CallStrike) +
                           QStringLiteral(" CALL and ") + text(p.PutStrike) + QStringLiteral(" PUT options."));
        return true;
    }
    // InitStrikesDone stays false, so a later call with a valid price searches again.
    p.Running = false;
    const QString message = QStringLiteral("Strike not found in ") + p.Underlying + QStringLiteral(" | ") +
                            text(p.CallStrike) + QStringLiteral(" CALL (or) ") + text(p.PutStrike) +
                            QStringLiteral(" PUT options.");
    services.LogNotice(message);
    services.statusBar.SetPanelText(1, message);
    return false;
}

// The index must be built from the quotes before it is searched. The strike selection takes a
// result above 0 as found.
std::int32_t GetStrikeToScripCode(const TAVOServices& services, const QString& name, std::int32_t strike,
                                  const QString& optionType) {
    TAVOOptionIndex& index = services.tavo.optionIndex();
    index.EnsureBuilt(services.quotes);
    return index.FindOption(name, strike, optionType);
}

// Uses the same index as the option lookup, but needs just the name.
std::int32_t GetScripNameToScripCodeFUTIDX(const TAVOServices& services, const QString& name) {
    TAVOOptionIndex& index = services.tavo.optionIndex();
    index.EnsureBuilt(services.quotes);
    return index.FindUnderlying(name);
}

}  // namespace zentor::MdlTAVOPortfolioManager
