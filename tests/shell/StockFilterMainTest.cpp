// The stock filter and the scan reports in the real main window: the standard toolbar's button
// opens the modal stock filter, which scans a saved list over the price-history store and saves
// its result as a list; "&Scan Report" writes the report files and says what it wrote; the
// action watch saves its grid through the grid reports.

#include "base/MasterDatabase.h"
#include "chart/forms/FrmToolbarStandard.h"
#include "marketdata/MasterScan.h"
#include "marketdata/PriceHistoryStore.h"
#include "monitors/windows/FrmActionWatch.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/FlexGridModel.h"
#include "shell/AccountServices.h"
#include "shell/MDIMain.h"
#include "shell/MainMenu.h"
#include "shell/MonitorsDesk.h"
#include "stockfilter/ScanReports.h"
#include "stockfilter/windows/FrmStockFilter.h"
#include "tools/runhome/DemoRoot.h"
#include "tests/shell/ProgramFixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTimer>

namespace zentor {
namespace {

// Answers the next modal message box with its default button and notes its text.
void answerNextMessage(QStringList* texts) {
    // The zero timer fires only once an event loop runs, which is the loop of the box itself. So
    // this must be called before the step that opens the box; afterwards would be too late, as
    // that step does not return while the box is up. The list is held by pointer and must outlive
    // the timer.
    QTimer::singleShot(0, [texts] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A failed ASSERT_ leaves only this lambda, not the test. The text is then missing from
        // the list, so the caller's comparison of the messages fails too.
        ASSERT_NE(box, nullptr);
        *texts << box->text();
        // Ends the box's modal loop, so the code that opened it goes on.
        box->done(QMessageBox::Ok);
    });
}

// The steps inside the window are queued first and run while the button's trigger is still blocked
// in the modal window; the database is checked after it has returned.
TEST(StockFilterInTheMainWindow, TheToolbarButtonScansAListAndSavesTheResultAsAList) {
    test::ProgramFixture f;
    MDIMain main(*f.program);
    main.show();
    ASSERT_TRUE(main.account().master().OpenMasterDatabase());
    db::Database& master = main.account().master().MasterDB();
    const std::pair<int, const char*> scrips[] = {{1, "ACC"}, {2, "BEL"}, {3, "DR. REDDY'S"}};
    for (const auto& [id, name] : scrips) {
        // The IDs 1 to 3 tie each scrip to its bars, which are stored further down under the same
        // numbers. Names are bound as parameters, so the apostrophe in "DR. REDDY'S" needs no
        // escaping here, and the result shows that it survives the scan and the save.
        ASSERT_TRUE(master.exec(QStringLiteral("INSERT INTO Stock_Name (ID, ScripType, ScripName, Exchange, "
                                               "IndustryName, Status) VALUES (?, 'EQUITY', ?, 'NSE', 'STOCK', 'A')"),
                                {id, QString::fromLatin1(name)}));
        // A list's members are rows that carry its name as FilterType; the Group_Master row below
        // holds the name of the list itself.
        ASSERT_TRUE(master.exec(QStringLiteral("INSERT INTO FILTER_STOCKS (FilterType, ScripName) VALUES ('NIFTY LIST', ?)"),
                                {QString::fromLatin1(name)}));
    }
    ASSERT_TRUE(master.exec(QStringLiteral("INSERT INTO Group_Master (GroupName) VALUES ('NIFTY LIST')")));
    PriceHistoryStore& history = main.monitors().history();
    ASSERT_TRUE(history.IsOpen());
    // From first to last close ACC goes 100 to 104 (+4%), BEL 50 to 47 (-6%) and DR. REDDY'S 10 to
    // 11 (+10%). With a value of 1 on the increase tab, the first and third are expected and BEL
    // is not.
    const double closes[3][4] = {{100, 101, 102, 104}, {50, 49, 48, 47}, {10, 10.5, 10.25, 11}};
    for (int s = 0; s < 3; ++s) {
        std::vector<PriceBar> bars;
        for (int d = 0; d < 4; ++d) {
            const double c = closes[s][d];
            // The day is written as year, month and day digits followed by six zeros: d = 3 gives
            // 20261210000000. Adding d works because the four days stay within one month, and the
            // LL factor keeps the product in 64 bits, since it does not fit in 32.
            bars.push_back(PriceBar{(20261207 + d) * 1000000LL, c, c + 1, c - 1, c, 1000});
        }
        // The bars go in under the scrip's ID, which is one more than the array index. The result
        // must equal the number of bars given.
        ASSERT_EQ(history.StoreBars(s + 1, PriceHistoryStore::kDaily, bars), 4);
    }

    main.menu().action(QStringLiteral("mnuToolbarStandard"))->trigger();
    auto* standard = main.findChild<FrmToolbarStandard*>();
    ASSERT_NE(standard, nullptr);
    QAction* button = standard->buttonByKey(QStringLiteral("Stock_Filters"));
    ASSERT_TRUE(button->isEnabled());

    QStringList messages;
    bool drove = false;
    // Queued now and run inside the modal window's event loop. Capturing the test's locals by
    // reference works because the trigger below does not return before the window has closed.
    QTimer::singleShot(0, [&] {
        auto* window = qobject_cast<FrmStockFilter*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->parentWidget(), &main);
        EXPECT_EQ(window->Combo_GroupMaster().currentText(), QStringLiteral("FAVORITES"));
        window->Combo_GroupMaster().setCurrentText(QStringLiteral("NIFTY LIST"));
        // Choosing an entry in code sends none of Qt's "activated" signals, which stand for a
        // user's choice, so the handler is called directly after the text is set.
        window->Combo_GroupMaster_Click();
        window->SSTab_FilterStock().setCurrentIndex(stockfilter::kIncrease);
        // The server clock is the program's: a week back from Monday 14 December 2026.
        window->ComDayFilter().setCurrentText(QStringLiteral("OneWeek"));
        window->ComDayFilter_Click();
        window->TxtValue(0).setText(QStringLiteral("1"));
        window->findChild<QPushButton*>(QStringLiteral("cmdSearch"))->click();
        // The grid is read from the same tab constant that was selected above. Three rows are the
        // heading in row 0 and two hits, so the hits start at row 1.
        const grid::FlexGridModel& g = window->FlxCompanies(stockfilter::kIncrease).gridModel();
        EXPECT_EQ(g.rows(), 3);
        EXPECT_EQ(g.text(1, 1), QStringLiteral("ACC"));
        EXPECT_EQ(g.text(2, 1), QStringLiteral("DR. REDDY'S"));
        // A picture to look at; the result of saving it is not checked, so a failure to write it
        // does not fail the test.
        window->grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/stock_filter_main.png"));

        // Armed before the click, because the click stays inside the message box until it is
        // answered. The box is then the active modal widget, above the filter window.
        answerNextMessage(&messages);
        window->findChild<QPushButton*>(QStringLiteral("cmdSaveScrip"))->click();
        // Reached only when the assertion on the window held; without the flag a window that never
        // opened could go unnoticed at this point.
        drove = true;
        window->findChild<QPushButton*>(QStringLiteral("cmdExit"))->click();
    });
    // Stands below the lambda but runs before it, since the lambda waits for the event loop. The
    // clock is therefore set by the time the scan asks for its period.
    ASSERT_TRUE(f.program->serverClock().SetServerClock(QStringLiteral("14/12/2026 10:00:00")));
    button->trigger();  // returns when the window closes
    EXPECT_TRUE(drove);
    EXPECT_EQ(messages, QStringList{"2 Stock saved successfully!"});
    // Sorting by rowid returns the rows in the order they were inserted, so the comparison also
    // checks that the grid's order was kept.
    QSqlQuery saved = master.run(QStringLiteral("SELECT ScripName FROM FILTER_STOCKS WHERE FilterType = 'INCREASE STOCKS' ORDER BY rowid"));
    QStringList rows;
    while (saved.next()) rows << saved.value(0).toString();
    EXPECT_EQ(rows, (QStringList{"ACC", "DR. REDDY'S"}));
    // The saved result must be entered as a list of its own, and once only.
    EXPECT_EQ(master.scalar(QStringLiteral("SELECT count(*) FROM Group_Master WHERE GroupName = 'INCREASE STOCKS'")).toInt(), 1);
}

// The demo's data root comes with the vendor's lists, which the system reads and never writes:
// the stock filter offers them with their scrips.
TEST(StockFilterInTheMainWindow, TheDemosDataRootOffersTheVendorsListsToScan) {
    test::ProgramFixture f;
    // The lists are written to the root before the main window is built and the master database
    // opened.
    ASSERT_TRUE(DemoRoot::WriteVendorLists(f.program->root()));
    ASSERT_TRUE(DemoRoot::WriteVendorLists(f.program->root()));  // a second run adds nothing
    MDIMain main(*f.program);
    main.show();
    ASSERT_TRUE(main.account().master().OpenMasterDatabase());
    main.menu().action(QStringLiteral("mnuToolbarStandard"))->trigger();
    auto* standard = main.findChild<FrmToolbarStandard*>();
    ASSERT_NE(standard, nullptr);
    QStringList captions;
    QTimer::singleShot(0, [&] {
        auto* window = qobject_cast<FrmStockFilter*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        for (const char* list : {"CNX NIFTY 50", "STOCK RECOMMENDATION"}) {
            // MatchFixedString compares without regard to case. A missing list gives -1, which is
            // reported with its name, and the loop still goes on to the second list.
            const int index = window->Combo_GroupMaster().findText(QString::fromLatin1(list), Qt::MatchFixedString);
            EXPECT_GE(index, 0) << list;
            window->Combo_GroupMaster().setCurrentIndex(index);
            window->Combo_GroupMaster_Click();
            captions << window->Frame_FilterComp().title();
        }
        window->findChild<QPushButton*>(QStringLiteral("cmdExit"))->click();
    });
    standard->buttonByKey(QStringLiteral("Stock_Filters"))->trigger();
    // The captions carry the number of scrips. They also prove the repeated write harmless: had it
    // doubled the lists, they would read 40 and 12.
    EXPECT_EQ(captions, (QStringList{"Select Groups! (20)", "Select Groups! (6)"}));
}

TEST(StockFilterInTheMainWindow, ScanReportWritesTheFilesAndTheActionWatchSavesItsGrid) {
    test::ProgramFixture f;
    MDIMain main(*f.program);
    main.show();
    QuoteStore& quotes = f.program->quotes();
    // The store's symbols are counted from 1, so a size of 2 gives the indexes 1 and 2.
    quotes.Recreate(2);
    quotes.Symbols()[1].ScripName = QStringLiteral("ACC");
    quotes.Symbols()[2].ScripName = QStringLiteral("SBIN");
    // Only SBIN gets a scan record. ACC has a symbol but no record, and so must be absent from the
    // report below.
    MasterScanRecord* scan = quotes.MasterScanFor(2);
    ASSERT_NE(scan, nullptr);
    scan->AvgVolume1Min = 40;
    EXPECT_EQ(quotes.MasterScans().StoredCount(), 1u);

    QAction* item = main.menu().action(QStringLiteral("mnuScanReport"));
    ASSERT_NE(item, nullptr);
    QStringList messages;
    answerNextMessage(&messages);
    item->trigger();
    EXPECT_EQ(messages, QStringList{"Report was generated successfully"});
    const QString reports = f.program->root().reportsDir();
    // The whole file is compared byte by byte, headings and CRLF line ends included. The 40 set
    // above appears in the one-minute column of both SBIN rows, and the unset periods are written
    // as 0.
    EXPECT_EQ(test::TempRoot::readAll(reports + QStringLiteral("/Average_Volume.csv")),
              QByteArray("ScripName,Type,1 Mint,5 Mint,15 Mint,30 Mint,1 Hour ,1 Day,5 Day,10 Day\r\n"
                         "SBIN,Volume,40,0,0,0,0,0,0,0\r\n"
                         "SBIN,Average Volume,40,0,0,0,0,0,0,0\r\n"));
    EXPECT_TRUE(QFileInfo::exists(reports + QStringLiteral("/Candel_momentum.csv")));

    // A report file that cannot be replaced: the message names it instead of a success.
    ASSERT_TRUE(QFile::remove(reports + QStringLiteral("/Candel_Trend.csv")));
    // A directory under the report's name cannot be overwritten by a file. The file had to be
    // removed first, as mkdir fails while the name is taken.
    ASSERT_TRUE(QDir(reports).mkdir(QStringLiteral("Candel_Trend.csv")));
    // Each call answers one box only, so it is armed again. The text is appended, which makes the
    // second message index 1.
    answerNextMessage(&messages);
    item->trigger();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[1].startsWith(QStringLiteral("Report was not generated completely:"))) << messages[1].toStdString();
    EXPECT_TRUE(messages[1].contains(QStringLiteral("Candel_Trend.csv")));

    // The action watch's "&Save Report" goes through the main window's grid reports.
    std::vector<QString> opened;
    // Takes the path that would be opened and keeps it, so the test can read the saved file.
    main.shellOpen = [&](const QString& path) { opened.push_back(path); };
    // The date must be set before saving: it becomes the 2024_12_31 at the front of the proposed
    // file name.
    ASSERT_TRUE(f.program->serverClock().SetServerClock(QStringLiteral("31/12/2024 10:00:00")));
    main.monitors().ActionWatch(2, QStringLiteral("BUY @ 101, qty 50"));
    FrmActionWatch* watch = main.monitors().actionWatchWindow();
    ASSERT_NE(watch, nullptr);
    QString proposed;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Read before selectFile replaces it; value(0) gives an empty string if nothing is
        // proposed.
        proposed = dialog->selectedFiles().value(0);
        dialog->selectNameFilter(dialog->nameFilters().at(0));
        dialog->selectFile(reports + QStringLiteral("/watch.csv"));
        // QFileDialog declares accept as protected, while QDialog has it public. The cast only
        // opens the access; the call is virtual and still runs the file dialog's own version.
        static_cast<QDialog*>(dialog)->accept();
    });
    watch->findChild<QAction*>(QStringLiteral("mnuSaveReport"))->trigger();
    EXPECT_TRUE(proposed.endsWith(QStringLiteral("2024_12_31_Action Watch"))) << proposed.toStdString();
    ASSERT_EQ(opened.size(), 1u);
    const QByteArray csv = test::TempRoot::readAll(opened[0]);
    EXPECT_TRUE(csv.startsWith("Time,Scrip Name,Price,Change(%),Comments,ScripCode\r\n")) << csv.toStdString();
    // The comment contains a comma, so it must be quoted to stay one column; the 2 after it is the
    // scrip code passed to ActionWatch.
    EXPECT_TRUE(csv.contains("\"BUY @ 101, qty 50\",2\r\n")) << csv.toStdString();
}

}  // namespace
}  // namespace zentor
