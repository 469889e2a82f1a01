/*
 * Runs a real chart desk and a real robot manager without a real main window. The desk reaches its
 * surroundings through the callbacks made by shell(), which work on the plain records of
 * ChartDeskWorld and note outside changes in calls, so a test acts on the desk and then reads the
 * records. Loading creates the form first and its record, handle and pane after it; closing takes
 * the record away before the form is destroyed. The callbacks point back into the world, so a
 * world has to stay at one address while its desk lives.
 */
#pragma once

// A desk of chart windows with a main window made of plain records: panes that note what is done
// to them, a Window-menu chart list, the status text and the calls of the hooks. The world behind
// the windows (symbols, trade manager, settings, logs) is the trade manager's test world, with a
// real robot manager whose chart port is the desk.

#include "chart/forms/ChartDesk.h"
#include "chart/forms/ChartPane.h"
#include "chart/forms/FrmChart.h"
#include "chart/window/ChartWindow.h"
#include "platform/EventPump.h"
#include "tests/trademanager/TradeManagerFixture.h"
#include "trademanager/MdlRobotManager.h"

#include <QStringList>
#include <map>
#include <memory>

namespace zentor::test {

class FakePane final : public ChartPane {
public:
    void InitDockStyle(std::int32_t style) override { dockStyle = style; }
    void SetLayoutReference(const QString& windowName) override { reference = windowName; }
    void InitDockHW(std::int32_t size) override { dockSize = size; }
    void PinState(std::int32_t pin) override { pin_ = pin; }
    std::int32_t PinState() const override { return pin_; }
    // Stores the new state before it signals, so a handler that asks PaneVisible() sees it. A call
    // that changes nothing emits nothing, so a second hide needs a show in between.
    void PaneVisible(bool visible) override {
        const bool was = visible_;
        visible_ = visible;
        if (was == visible) return;
        if (visible) {
            Q_EMIT OnShown();
        } else {
            Q_EMIT OnHidden();
        }
    }
    bool PaneVisible() const override { return visible_; }
    void Caption(const QString& text) override { caption = text; }

    // The start values let a test tell an untouched property from one that was set: an empty
    // reference means that an empty name was passed in, (unset) that there was no call.
    std::int32_t dockStyle = -1;
    QString reference = QStringLiteral("(unset)");
    std::int32_t dockSize = -1;
    QString caption;

private:
    std::int32_t pin_ = Pinned;
    bool visible_ = false;
};

class IdleServiceWindows final : public TradeServiceWindows {
public:
    void EnableRobotTimer() override {}
    void RefreshTradeManagerTab() override {}
    void EnableStartAll() override {}
    void SetBrokerButton(const QString&, std::int32_t, const QString&, bool) override {}
    void ShowErrorMessage(const QString&, const QString&) override {}
};

class NoBroker final : public BrokerSessionView {
public:
    QString BrokerName() const override { return {}; }
    void ClearWebAuthDone() override {}
};

// One loaded window of the fake main window.
struct LoadedWindow {
    // Becomes null when a test deletes the window itself, so the world's destructor does not
    // delete it twice.
    QPointer<QWidget> widget;
    std::uint64_t handle = 0;
    bool isMain = false;
    std::unique_ptr<FakePane> pane;
};

// One line of the Window menu's chart list. The tag holds the window's handle as text and ties the
// entry to its window; the index is the number addChartEntry gave out.
struct ChartEntry {
    int index = 0;
    QString tag;
    QString caption;
    bool enabled = true;
};

struct ChartDeskWorld {
    TradeManagerWorld world;
    ChartPeriodSelection period{5, 7, QStringLiteral("1Week")};
    NullEventPump pump;
    IdleServiceWindows serviceWindows;
    NoBroker broker;
    std::unique_ptr<ChartDesk> desk;
    std::unique_ptr<MdlRobotManager> robotManager;

    std::vector<LoadedWindow> windows;
    // Starts at 1 because 0 means no window; a handle is not given out again after a close.
    std::uint64_t nextHandle = 1;
    std::vector<ChartEntry> entries;
    bool fileSepVisible = false;
    std::int32_t mainWidth = 1000;
    bool layoutApplied = true;
    bool appHalted = false;
    std::int32_t chartTypeButton = 0;  // 0: no chart toolbar
    std::map<std::int32_t, QString> panelTexts;
    QStringList calls;  // the hooks that change something outside the windows, in order

    // The manager needs the desk as its chart port and the desk needs the manager, so the desk is
    // built first and is given the manager last.
    ChartDeskWorld() {
        ChartWindowServices services{world.temp.root(),
                                     world.clock,
                                     world.serverClock,
                                     world.quotes,
                                     world.state,
                                     world.settingsStore,
                                     world.eventLog,
                                     world.errorLogs,
                                     period,
                                     &pump,
                                     nullptr};
        desk = std::make_unique<ChartDesk>(services, shell());
        robotManager = std::make_unique<MdlRobotManager>(
            world.services, MdlRobotManager::Windows{*desk, serviceWindows, broker},
            QStringLiteral("Zentor"));
        desk->setRobotManager(robotManager.get());
    }
    // Unloading a form can call back through the shell, so it has to happen while the other
    // members are still alive.
    ~ChartDeskWorld() {
        // The windows go before the desk, as the main window closes them.
        for (LoadedWindow& w : windows) delete w.widget.data();
    }

    LoadedWindow* find(QWidget* widget) {
        for (LoadedWindow& w : windows)
            if (w.widget == widget) return &w;
        return nullptr;
    }
    // CreateForm loads the form before the record is added, so during the load the window has no
    // handle yet. The returned pointer goes into the vector and holds until the next load or
    // close.
    LoadedWindow* load(bool isMain) {
        QWidget* widget = desk->CreateForm();
        if (!widget) return nullptr;
        LoadedWindow w;
        w.widget = widget;
        w.handle = nextHandle++;
        w.isMain = isMain;
        w.pane = std::make_unique<FakePane>();
        windows.push_back(std::move(w));
        return &windows.back();
    }
    FrmChart* form(std::uint64_t handle) { return desk->FormByHandle(handle); }
    FakePane* paneOf(FrmChart* f) {
        LoadedWindow* w = find(f);
        return w ? w->pane.get() : nullptr;
    }

    ChartShell shell() {
        ChartShell s;
        // Returns the loaded main chart and loads one when there is none, so once the main chart
        // is closed the next request makes a new one.
        s.mainChart = [this]() -> QWidget* {
            for (LoadedWindow& w : windows)
                if (w.isMain && w.widget) return w.widget;
            LoadedWindow* w = load(true);
            return w ? w->widget.data() : nullptr;
        };
        s.newChart = [this]() -> QWidget* {
            LoadedWindow* w = load(false);
            return w ? w->widget.data() : nullptr;
        };
        s.paneOf = [this](QWidget* widget) -> ChartPane* {
            LoadedWindow* w = find(widget);
            return w ? w->pane.get() : nullptr;
        };
        s.handleOf = [this](QWidget* widget) -> std::uint64_t {
            LoadedWindow* w = find(widget);
            return w ? w->handle : 0;
        };
        // The widget pointer is copied out first, since erase destroys the record and its pane.
        // While the form is being destroyed, handleOf therefore gives 0 and paneOf null for it.
        // The return matters too: the iterator is no longer valid after erase.
        s.closeWindow = [this](std::uint64_t handle) {
            calls << QStringLiteral("close %1").arg(handle);
            for (auto it = windows.begin(); it != windows.end(); ++it) {
                if (it->handle != handle) continue;
                QWidget* widget = it->widget;
                windows.erase(it);
                delete widget;
                return;
            }
        };
        s.chartEntries = [this] {
            std::vector<std::pair<QString, QString>> out;
            for (const ChartEntry& e : entries) out.emplace_back(e.tag, e.caption);
            return out;
        };
        // Takes one past the last entry's index, not the count: with 1 and 2 listed and 1 removed,
        // the next entry gets 3.
        s.addChartEntry = [this](const QString& tag, const QString& caption, bool enabled) {
            const int index = entries.empty() ? 1 : entries.back().index + 1;
            entries.push_back({index, tag, caption, enabled});
            calls << QStringLiteral("add entry %1 %2").arg(index).arg(tag);
            return index;
        };
        // Mode 1 removes the entries with this tag and mode 0 changes their caption; another mode
        // is noted in calls and changes no entry. The separator goes when the list is empty.
        s.updateChartListMenu = [this](const QString& tag, const QString& caption, std::int32_t mode) {
            calls << QStringLiteral("menu %1 %2 %3").arg(tag, caption).arg(mode);
            for (auto it = entries.begin(); it != entries.end();) {
                if (it->tag == tag && mode == 1) {
                    it = entries.erase(it);
                    continue;
                }
                if (it->tag == tag && mode == 0) it->caption = caption;
                ++it;
            }
            if (entries.empty()) fileSepVisible = false;
        };
        s.setFileSepVisible = [this](bool visible) { fileSepVisible = visible; };
        s.setChartMenuChecked = [this](bool checked) { calls << QStringLiteral("mnuChart %1").arg(checked); };
        s.layoutApplied = [this] { return layoutApplied; };
        s.appHalted = [this] { return appHalted; };
        s.mainWindowWidth = [this] { return mainWidth; };
        s.setPanelText = [this](std::int32_t panel, const QString& text) { panelTexts[panel] = text; };
        s.othersTextColour = [] { return std::uint32_t{12345}; };
        s.attachChartsToTradeManager = [this] {
            calls << QStringLiteral("attach");
            robotManager->AttachChartsToTradeManager();
        };
        s.changeMixedState = [this] { calls << QStringLiteral("mixed state"); };
        // The error stands for a missing toolbar, so a test that sets no button takes the desk
        // through that case.
        s.chartTypeButtonTag = [this] {
            if (chartTypeButton == 0) throw BasicError(91, QStringLiteral("no chart toolbar"));
            return chartTypeButton;
        };
        s.setChartTypeButton = [this](std::int32_t type) {
            chartTypeButton = type;
            calls << QStringLiteral("type button %1").arg(type);
        };
        s.criticalMessage = [this](const QString& text, const QString& title) {
            calls << QStringLiteral("box %1 %2").arg(title, text);
        };
        return s;
    }
};

}  // namespace zentor::test
