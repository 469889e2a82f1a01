/*
 * Runs CloseAllCharts against a docking fixture's windows and chart store, with a scripted answer
 * to the confirmation box. The fixture wires the services to recorders, so a test can read the
 * return value, the status panel text, the log lines, the popup and the count of dropped-entry
 * calls after one run. The answer has to be set before each call, because the question is asked
 * inside it.
 */
#include "shell/CloseAllCharts.h"

#include "base/EventLog.h"
#include "components/controls/popup/ClassPopup.h"
#include "components/controls/popup/FrmPopupMessage.h"
#include "components/controls/popup/PopupHost.h"
#include "shell/frmMsgBox.h"
#include "tests/shell/DockingFixture.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

using namespace zentor;
using zentor::test::DockingFixture;

namespace {

class RecordingLog final : public EventLog {
public:
    void LogEvent(const QString& description, std::uint32_t colour) override {
        lines.push_back({description, colour});
    }
    std::vector<std::pair<QString, std::uint32_t>> lines;
};

// The services hold pointers to members and lambdas that capture this, so the fixture must stay
// where it was built. The popup takes the host by reference, so host is declared before it.
struct CloseFixture : DockingFixture {
    CloseFixture() {
        host.setBeep([] {});
        services.charts = &windows;
        services.store = &store;
        services.msgBox = &box;
        services.eventLog = &log;
        services.dropEntriesWithoutOpenPositions = [this] { ++drops; };
        services.setPanel1Text = [this](const QString& text) { panel1 = text; };
        services.othersTextColour = [] { return 0x00FF8000u; };
        services.popupMessages = [this]() -> ClassPopup& { return popup; };
    }
    void answer(const QString& caption) { zentor::test::answerWith(box, caption, &question); }

    frmMsgBox box{nullptr, "Zentor"};
    RecordingLog log;
    PopupHost host{clock};
    ClassPopup popup{host};
    CloseAllChartsServices services;
    int drops = 0;
    QString panel1;
    QString question;
};

}  // namespace

TEST(CloseAllCharts, ClosesEveryChartAndReportsTheCount) {
    CloseFixture f;
    f.main.show();
    f.layouts.GeneralLayout(false);
    f.charts()[0]->Tag = "4";
    f.openChart(5);
    f.openChart(6);
    f.store.UnloadAllCharts();  // an earlier close-all recorded these
    f.openChart(7);
    f.openChart(8);
    f.openChart(9);
    // Scrips 4, 5 and 6 plus the leading 0 entry make four.
    ASSERT_EQ(f.store.ClosedChartScripIds().size(), 4u);

    f.answer("Close Charts");
    // Only 7, 8 and 9 are still open, so the count is 3, not the six charts shown in all.
    EXPECT_EQ(CloseAllCharts(f.services), 3);
    EXPECT_TRUE(f.question.contains("entries with an open position or a working order are kept"));
    EXPECT_TRUE(f.charts().empty());
    EXPECT_EQ(f.chartEntries, 0);
    EXPECT_TRUE(f.visible("FrmMarketWatch"));  // other windows stay
    // The earlier ids are gone and the three just closed are not added; only the leading 0
    // remains.
    EXPECT_EQ(f.store.ClosedChartScripIds(), (std::vector<std::int32_t>{0}));
    EXPECT_EQ(f.drops, 1);
    EXPECT_EQ(f.panel1, "3 Charts closed successfully.");
    ASSERT_EQ(f.log.lines.size(), 1u);
    EXPECT_EQ(f.log.lines[0],
              (std::pair<QString, std::uint32_t>{"3 Charts closed successfully.", 0x00FF8000u}));
    EXPECT_EQ(f.host.rules().headerText(), "Charts!");
    EXPECT_EQ(f.host.rules().messageText(), "3 Charts closed.");
    EXPECT_EQ(f.host.rules().backColor(), 0xFFFFFFu);
    EXPECT_EQ(f.host.rules().textColor(), 2u);
    EXPECT_EQ(f.host.rules().delayInterval().count(), 2000);
}

TEST(CloseAllCharts, WithNoChartOpenReportsZeroAndCancelChangesNothing) {
    CloseFixture f;
    f.openChart(5);
    f.answer("Cancel");
    // Cancel gives -1, which keeps it apart from 0, a confirmed run that found no chart.
    EXPECT_EQ(CloseAllCharts(f.services), -1);
    EXPECT_EQ(f.charts().size(), 1u);
    EXPECT_EQ(f.drops, 0);
    EXPECT_TRUE(f.panel1.isEmpty());
    EXPECT_TRUE(f.log.lines.empty());

    f.windows.Close(f.charts()[0]);
    f.answer("Close Charts");
    EXPECT_EQ(CloseAllCharts(f.services), 0);
    EXPECT_EQ(f.panel1, "0 Charts closed successfully.");
    EXPECT_EQ(f.host.rules().messageText(), "0 Charts closed.");
    // One call in total: the cancelled run made none, and the confirmed run makes it even with no
    // chart to close.
    EXPECT_EQ(f.drops, 1);
}
