// The dips report: its exact text, the folder made when missing, a second report replacing the
// first, and a symbol text that cannot make a path.

#include "marketdata/MdlStockDips.h"
#include "tests/support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace zentor;

namespace {
// The exact bytes expected: 27 column names with 26 commas between them, a single CRLF at the end
// and no data row.
const QByteArray kDipsReportText =
    "icount,xScripName,TrnId,WveId,BndId,StPrc,StBPrc,StPos,EnPrc,EnBPrc,EnPos,RtPrc,RtBPrc,RtPos,RtRt,"
    "RRtPrc,RRtBPrc,RRtPos,CRtPrc,CRtBPrc,CRtPos,CRRtPrc,CRRtBPrc,CRRtPos,TrnTyp,TrnDrS,TrnDrPS\r\n";
}  // namespace

TEST(DipsReport, TheHeaderLineAloneInAFolderMadeWhenMissingReplacedAtEachCall) {
    test::TempRoot temp;
    // Removed first, so that the write below has to make the folder itself.
    QDir(temp.root().reportsDir()).removeRecursively();
    const QString file = temp.root().reportsDir() + QStringLiteral("/BANKNIFTY_DPAllDips.csv");

    ASSERT_TRUE(MdlStockDips::WriteDipsReport(temp.root(), 7, QStringLiteral("BANKNIFTY")));
    EXPECT_EQ(test::TempRoot::readAll(file), kDipsReportText);
    // 26 commas split the line into 27 columns.
    EXPECT_EQ(MdlStockDips::DipsReportHeader().count(u',') + 1, 27);

    ASSERT_TRUE(MdlStockDips::WriteDipsReport(temp.root(), 7, QStringLiteral("BANKNIFTY")));
    EXPECT_EQ(test::TempRoot::readAll(file), kDipsReportText);
    // One file after two calls: the second report took the first one's place and left no copy
    // beside it.
    EXPECT_EQ(QDir(temp.root().reportsDir()).entryList(QDir::Files).size(), 1);
}

TEST(DipsReport, ASymbolTextNeverMakesAPath) {
    test::TempRoot temp;
    // A climb out of the folder, an absolute path, characters that act as wildcards, and a null
    // string.
    for (const QString& text : {QStringLiteral("../Data/VostanMaster"), QStringLiteral("/tmp/x"),
                                QStringLiteral("NIFTY 25JAN*CE?"), QString()}) {
        SCOPED_TRACE(text.toStdString());
        ASSERT_TRUE(MdlStockDips::WriteDipsReport(temp.root(), 1, text));
        const QString path = MdlStockDips::DipsReportPath(temp.root(), text);
        // The report has to sit directly in the reports folder; a slash kept from the text would
        // move it elsewhere.
        EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(temp.root().reportsDir()).absolutePath());
        EXPECT_EQ(test::TempRoot::readAll(path), kDipsReportText);
    }
    EXPECT_FALSE(QFile::exists(temp.path(QStringLiteral("Data/VostanMaster_DPAllDips.csv"))));
}

TEST(DipsReport, AReportThatCannotBeWrittenSaysSo) {
    test::TempRoot temp;
    QDir(temp.root().reportsDir()).removeRecursively();
    // A plain file under the folder's name blocks making the folder, so the write must return
    // false.
    test::TempRoot::writeAll(temp.root().reportsDir(), "a file where the folder belongs");
    EXPECT_FALSE(MdlStockDips::WriteDipsReport(temp.root(), 1, QStringLiteral("NIFTY")));
}
