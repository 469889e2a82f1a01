/*
 * Keeps the open chart windows of a named layout as registry values and opens them again from
 * there, reaching the windows only through ChartWindowSet. Storing writes the numbered values and
 * then their count; reopening reads the count, closes the loaded charts and looks each stored
 * symbol up by its contract before opening it. Loading a layout ends with that reopening, in a
 * mode chosen from closedChartScripIds_, the list UnloadAllCharts refills. Errors while charts are
 * closed or opened are swallowed, whereas StoreCharts, ReplaceDefaultWorkspace and DeleteWorkspace
 * answer with a bool.
 */
#include "shell/rules/WorkspaceStore.h"
#include "base/Trapped.h"

#include "base/ClsRegistry.h"
#include "base/ShellState.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"

#include <QSet>

namespace zentor {

namespace {

const QString kChartCount = QStringLiteral("_CHART");

// The values kept beside chart k's symbol.
QString intervalName(std::int32_t k) { return QString::number(k) + QStringLiteral("_INTERVAL"); }
QString strategyName(std::int32_t k) { return QString::number(k) + QStringLiteral("_STRATEGY"); }
QString exchangeName(std::int32_t k) { return QString::number(k) + QStringLiteral("_EXCHANGE"); }
QString tokenName(std::int32_t k) { return QString::number(k) + QStringLiteral("_TOKEN"); }
QString symbolName(std::int32_t k) { return QString::number(k) + QStringLiteral("_SYMBOL"); }

}  // namespace

WorkspaceStore::WorkspaceStore(RegistryStore& registry, const ShellState& shell, ChartWindowSet& charts)
    : registry_(registry), shell_(shell), charts_(charts) {}

QString WorkspaceStore::LayoutsKey() const {
    return QStringLiteral("SOFTWARE\\") + shell_.ProductName + QStringLiteral("\\Workspace Layouts");
}

QString WorkspaceStore::KeyPath(const QString& name) const { return LayoutsKey() + u'\\' + name; }

QString WorkspaceStore::StatesName(const QString& name) const {
    return shell_.ProductName + QStringLiteral("\\Workspace Layouts\\") + name;
}

std::int32_t WorkspaceStore::ReadNumber(const QVariant& value) {
    // A missing value reads the same as a stored 0. For the chart count both mean nothing to
    // reopen, for interval and strategy both mean the program's default.
    if (!value.isValid()) return 0;
    try {
        // For example "2.5" gives 2 and "3.5" gives 4, while "3000000000" does not fit 32 bits and
        // ends in the handler as 0.
        return basic::toInt32(basic::leadingNumber(value.toString().trimmed()));
    } catch (const BasicError&) {
        return 0;  // the reading statement failed: the number keeps its starting value
    }
}

// An empty, non-numeric or negative Tag comes back as 0, so callers need only one test for a
// window without a usable symbol.
std::int32_t WorkspaceStore::ChartSymbol(const QString& tag) {
    if (tag.isEmpty()) return 0;
    const std::int32_t symbol = ReadNumber(tag);
    return symbol > 0 ? symbol : 0;
}

std::int32_t WorkspaceStore::readValue(const QString& name, const QString& valueName) const {
    const ClsRegistry registry(registry_);
    return ReadNumber(registry.GetRegValue(HKEY_CURRENT_USER, KeyPath(name), valueName));
}

QString WorkspaceStore::readText(const QString& name, const QString& valueName) const {
    const ClsRegistry registry(registry_);
    const QVariant value = registry.GetRegValue(HKEY_CURRENT_USER, KeyPath(name), valueName);
    // A missing value and a blank one both come back empty.
    return value.isValid() ? value.toString().trimmed() : QString();
}

std::int32_t WorkspaceStore::storedSymbol(const QString& name, std::int32_t k) {
    const std::int32_t symbol = readValue(name, QString::number(k));
    const HeldContract contract{readText(name, exchangeName(k)), readValue(name, tokenName(k)),
                                readText(name, symbolName(k))};
    if (!contract.Known()) return symbol;  // stored before contracts were kept: by its number
    // The contract wins over the stored number: a chart stored as 120 whose contract is number 131
    // in the loaded master opens as 131.
    const std::int32_t found = charts_.FindContract(contract);
    // The 0 makes reopen skip this chart, since symbol numbers start at 1; the notice tells the
    // user why it is missing.
    if (found == 0) {
        charts_.LogNotice(QStringLiteral("Workspace ") + name + QStringLiteral(": ") + contract.Name() +
                          QStringLiteral(" is no longer in the scrip master; its chart is not opened."));
    }
    return found;
}

bool WorkspaceStore::writeString(const QString& keyPath, const QString& valueName, const QString& text) {
    // The registry wrapper's REG_SZ form (UTF-8 and one NUL), with the store's own result.
    QByteArray data = text.toUtf8();
    // The NUL that QByteArray keeps behind its data is not counted in its size, so the one to be
    // stored has to be appended.
    data.append('\0');
    // Creating the key before each value means a layout stored for the first time needs no set-up
    // of its own; when that fails, the value is not tried.
    return registry_.createKey(HKEY_CURRENT_USER, keyPath) &&
           registry_.setValue(HKEY_CURRENT_USER, keyPath, valueName, RegType::Sz, data);
}

bool WorkspaceStore::StoreCharts(const QString& name) {
    const QString key = KeyPath(name);
    bool ok = true;
    std::int32_t n = 0;
    for (const ChartWindowSet::Chart& chart : charts_.LoadedCharts()) {
        // Skipped before n is raised, so the stored numbers have no gaps: the tags "5", "" and "9"
        // are kept as charts 1 and 2 with a count of 2.
        if (ChartSymbol(chart.Tag) == 0) continue;
        ++n;
        // The write stands left of && so that it still runs after an earlier failure; with ok
        // first, one failed value would stop all later ones.
        ok = writeString(key, QString::number(n), chart.Tag) && ok;
        ok = writeString(key, intervalName(n), QString::number(chart.Interval)) && ok;
        ok = writeString(key, strategyName(n), QString::number(chart.StrategyId)) && ok;
        // A chart whose contract is not known is stored by its number alone; the blanks cover what
        // an earlier store left in its place.
        const HeldContract contract = charts_.ContractOf(ChartSymbol(chart.Tag));
        // Without the blanks storedSymbol could match the earlier contract and open another symbol
        // than the number just written.
        if (contract.Known() || !readText(name, exchangeName(n)).isEmpty()) {
            ok = writeString(key, exchangeName(n), contract.Exchange) && ok;
            ok = writeString(key, tokenName(n), QString::number(contract.Token)) && ok;
            ok = writeString(key, symbolName(n), contract.TradingSymbol) && ok;
        }
    }
    // Written last, so a count never names values that were not written yet.
    ok = writeString(key, kChartCount, QString::number(n)) && ok;
    return ok;
}

void WorkspaceStore::SaveRestoreWorkspaceLayout(const QString& name, std::int32_t mode) {
    try {
        switch (mode) {
            case kReopen:
                reopen(name, false);
                break;
            case kStore:
                // The result is dropped here; a caller that has to know whether the store worked
                // calls StoreCharts itself.
                StoreCharts(name);
                break;
            case kReopenAfterCloseAll:
                reopen(name, true);
                break;
            default:
                break;
        }
    } catch (...) {
        // The workspace procedures ignore their errors.
    }
}

void WorkspaceStore::reopen(const QString& name, bool closeAlways) {
    const std::int32_t n = readValue(name, kChartCount);
    if (n == 0 && !closeAlways) return;  // nothing stored: the open charts stay as they are
    // A layout changes the panes, never what the charts trade: the trade manager's entries of the
    // closed charts wait for the reopened ones.
    try {
        charts_.BeginChartReopen();
    } catch (...) {
    }
    // This also refills closedChartScripIds_, so after a reopen the list names the charts that
    // were open before it.
    UnloadAllCharts();
    // After a close-all the layout's own chart list is reopened as well, so the chart windows
    // match the loaded layout.
    const std::int32_t symbols = charts_.SymbolCount();
    std::vector<std::int32_t> reopened;
    for (std::int32_t k = 1; k <= n; ++k) {
        try {
            const std::int32_t symbol = storedSymbol(name, k);
            if (symbol < 1 || symbol > symbols) continue;  // no such symbol: nothing to chart
            charts_.OpenChart(symbol, readValue(name, intervalName(k)), readValue(name, strategyName(k)));
            // Added only after OpenChart has returned, so a chart that failed to open is not
            // reported as reopened.
            reopened.push_back(symbol);
        } catch (...) {
            // A chart that cannot be opened is skipped.
        }
    }
    try {
        // Also called with an empty list, since charts skipped in the loop do not leave the method
        // and the Begin call needs its counterpart.
        charts_.EndChartReopen(reopened);
    } catch (...) {
    }
}

void WorkspaceStore::UnloadAllCharts() {
    ClearClosedChartScripIds();
    try {
        charts_.RemoveChartEntries();
    } catch (...) {
    }
    // LoadedCharts returns its list by value, so closing windows does not disturb the loop.
    for (const ChartWindowSet::Chart& chart : charts_.LoadedCharts()) {
        const std::int32_t symbol = ChartSymbol(chart.Tag);
        // Recorded before the close, so a window whose close throws is still listed.
        if (symbol > 0) closedChartScripIds_.push_back(symbol);
        try {
            charts_.CloseChart(chart.handle);
        } catch (...) {
        }
    }
}

bool WorkspaceStore::ReplaceDefaultWorkspace() {
    const QString name = shell_.DefaultWorkspaceName;
    const QString key = KeyPath(name);
    if (!StoreCharts(name)) return false;  // the old layout stays rather than a half-written one
    bool ok = true;
    const std::int32_t n = readValue(name, kChartCount);
    // Registry value names ignore letter case, so both sides are compared in lower case.
    QSet<QString> keep{kChartCount.toLower()};
    for (std::int32_t k = 1; k <= n; ++k) {
        keep.insert(QString::number(k));
        keep.insert(intervalName(k).toLower());
        keep.insert(strategyName(k).toLower());
        keep.insert(exchangeName(k).toLower());
        keep.insert(tokenName(k).toLower());
        keep.insert(symbolName(k).toLower());
    }
    if (const auto values = registry_.values(HKEY_CURRENT_USER, key)) {
        for (const RegValue& v : *values) {
            // If the key held five charts and three were just stored, "4", "5" and their side
            // values are not in the set and get deleted.
            if (keep.contains(v.name.toLower())) continue;
            ok = registry_.deleteValue(HKEY_CURRENT_USER, key, v.name) && ok;
        }
    }
    ClsRegistry registry(registry_);
    if (const auto subKeys = registry_.subKeys(HKEY_CURRENT_USER, key)) {
        for (const QString& sub : *subKeys) {
            registry.DeleteKey(HKEY_CURRENT_USER, key + u'\\' + sub);
            // Success is judged by whether the subkey is gone, not by what DeleteKey reports.
            ok = !registry_.keyExists(HKEY_CURRENT_USER, key + u'\\' + sub) && ok;
        }
    }
    return ok;
}

bool WorkspaceStore::DeleteWorkspace(const QString& name) {
    // An empty name would give a path ending in a bare backslash after "Workspace Layouts", which
    // names no single layout.
    if (name.isEmpty()) return false;
    ClsRegistry registry(registry_);
    registry.DeleteKey(HKEY_CURRENT_USER, KeyPath(name));
    return !registry_.keyExists(HKEY_CURRENT_USER, KeyPath(name));
}

void WorkspaceStore::LoadWorkspace(const QString& name, const LayoutHooks& hooks) {
    // Each step runs in a RunTrapped call of its own, and an unset hook is skipped. LoadStates
    // needs a second test inside its lambda, because the lambda itself is always set.
    const auto step = [](const std::function<void()>& f) {
        if (f) RunTrapped(f);
    };
    step(hooks.ClearLayout);
    step([&] {
        if (hooks.LoadStates) hooks.LoadStates(StatesName(name));
    });
    step(hooks.GeneralLayout);
    step([&] {
        // Size 1 means only the placeholder is there. Otherwise mode 2 is taken, which goes on
        // even when the layout stores no charts. The list is read after the three steps before it,
        // so charts closed by them through UnloadAllCharts count.
        const bool noneClosed = closedChartScripIds_.size() <= 1;
        SaveRestoreWorkspaceLayout(name, noneClosed ? kReopen : kReopenAfterCloseAll);
    });
}

}  // namespace zentor
