/*
 * Writes small grid models out as HTML and compares the result, once as a whole page against a
 * stored golden file and otherwise line by line for single rules. The rules covered are merged
 * blocks, cell attributes, widths, colours and escaping. The helper that collects cell lines goes
 * through the real file writer, so these tests see the same bytes a user would get. The last test
 * feeds the same model type to the plain text writer.
 */
#include "base/MdlCommFunction.h"
#include "platform/grid/FlexGridModel.h"
#include "shell/MdlFlexGridHTML.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>

using namespace zentor;
using namespace zentor::MdlFlexGridHTML;
using grid::FlexGridModel;

namespace {

// The grid colours set to plain values, so that no desktop palette reaches the written page.
void plainColours(FlexGridModel& g) {
    // The page repeats these settings, and system colours would differ from one desktop to the
    // next. A test that compares written lines calls this before saving.
    g.setGridFontName(QStringLiteral("Calibri"));
    g.setGridBackColor(0xFFFFFF);
    g.setGridColor(0xC0C0C0);
    g.setBackColorFixed(0xE0E0E0);
    g.setForeColorFixed(0x000000);
    g.setGridColorFixed(0x808080);
}

// The cell lines of a written grid (the lines that start with "<TD").
QStringList cellLines(const FlexGridModel& g, int controlWidthTwips = 0) {
    test::TempRoot root;
    const QString path = root.path(QStringLiteral("Reports/cells.html"));
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a list.
    EXPECT_TRUE(SaveGridAsHTML(g, path, controlWidthTwips));
    QStringList out;
    for (const QString& line :
         QString::fromLatin1(test::TempRoot::readAll(path)).split(QStringLiteral("\r\n"))) {
        // Relies on each cell starting its own line; table, row and other markup lines are
        // dropped.
        if (line.startsWith(QStringLiteral("<TD"))) out << line;
    }
    return out;
}

QString goldenPath(const char* name) {
    // The folder is a string literal supplied by the build, so the files are found from whatever
    // directory the test runs in.
    return QStringLiteral(ZENTOR_SHELL_TEST_DIR "/golden/") +
           QString::fromLatin1(name);
}

}  // namespace

// A scan report: heading row, an outline of two nodes, a merged block, a hidden column, a row of
// height 0, cell colours and fonts, a Boolean column and a character beyond the page's code page.
TEST(MdlFlexGridHTML, WritesTheGoldenReport) {
    FlexGridModel g;
    plainColours(g);
    g.setRows(7);
    g.setCols(5);
    g.setFixedRows(1);
    const int widths[] = {1500, 1200, 900, 1000, 800};
    const char* headings[] = {"Scrip", "Price", "Hidden", "Chg", "Active"};
    for (int c = 0; c < 5; ++c) {
        g.setColWidth(c, widths[c]);
        g.setText(0, c, QString::fromLatin1(headings[c]));
    }
    g.setColAlignment(0, grid::LeftCenter);
    g.setColAlignment(3, grid::RightCenter);
    g.setColDataType(4, grid::TypeBoolean);
    g.setColHidden(2, true);
    g.setOutlineBar(true);

    const QStringList rows[] = {
        {"NSE", "", "x", "", ""},
        {"NIFTY", "24,567.05", "x", "-12.5", "-1"},
        {"BANK<NIFTY> & co", "51,020", "x", "+3", "0"},
        {"Options", "", "x", "", ""},
        {"", "", "x", "", "1"},
        {"never shown", "1", "x", "1", "1"},
    };
    for (int r = 1; r <= 6; ++r) {
        // Grid row 0 holds the headings, so data row r comes from rows[r - 1].
        for (int c = 0; c < 5; ++c) g.setText(r, c, rows[r - 1][c]);
    }
    g.setText(4, 1, QStringLiteral("₹ 120"));
    // A subtotal row with an outline level acts as a node: row 1 at level 1 and row 4 below it at
    // level 2.
    g.setIsSubtotal(1, true);
    g.setRowOutlineLevel(1, 1);
    g.setIsSubtotal(4, true);
    g.setRowOutlineLevel(4, 2);
    g.setBackColor(1, 0, 0x404040);
    g.setForeColor(1, 0, 0xFFFFFF);
    g.setFontBold(1, 0, true);
    // The lowest byte of a colour is red, so 0xC0 is a dark red and the 0x8000 used below is a
    // green.
    g.setForeColor(2, 3, 0xC0);
    g.setFontName(3, 0, QStringLiteral("Arial"));
    g.setForeColor(3, 0, 0x8000);
    g.setFontItalic(3, 0, true);
    g.setFontUnderline(3, 0, true);
    g.setBackColor(3, 1, 0x40F03C);
    // Starts at row 4, column 1 and so covers rows 4 and 5. The hidden column 2 lies inside the
    // block.
    g.setSpan(4, 1, 2, 3);  // 2 rows x (Price, Hidden, Chg)
    // Row 6 keeps its texts and only loses its height, so the page shows how the writer treats
    // such a row.
    g.setRowHeight(6, 0);

    test::TempRoot root;
    const QString path = root.path(QStringLiteral("Reports/scan.html"));
    // The columns add up to 5400 twips, hidden one included, so a control of 6000 is the wider of
    // the two and sets the table width.
    ASSERT_TRUE(SaveGridAsHTML(g, path, 6000));
    const QByteArray written = test::TempRoot::readAll(path);
    // With the variable set, the stored page is replaced by the new output and the comparison
    // below passes whatever was written. Set it only to accept an intended change, then read the
    // difference in the golden file.
    if (qEnvironmentVariableIsSet("ZENTOR_UPDATE_GOLDEN"))
        test::TempRoot::writeAll(goldenPath("grid_report.html"), written);
    EXPECT_EQ(written.toStdString(), test::TempRoot::readAll(goldenPath("grid_report.html")).toStdString());
}

TEST(MdlFlexGridHTML, MergedBlocksWriteOneCell) {
    FlexGridModel g;
    plainColours(g);
    g.setRows(3);
    g.setCols(3);
    for (int c = 0; c < 3; ++c) g.setColWidth(c, 1000);
    // The arguments are row, column, number of rows and number of columns.
    g.setSpan(0, 0, 2, 2);
    g.setSpan(2, 1, 1, 2);
    const QStringList lines = cellLines(g);
    ASSERT_EQ(lines.size(), 5);  // the block, (0,2), (1,2), (2,0), the row block
    // Two of three equal columns make 67 percent. The block is written once, at its top left cell,
    // and the cells it covers write no line.
    EXPECT_EQ(lines[0], QStringLiteral("<TD WIDTH=\"67%\" ALIGN=RIGHT COLSPAN=2 ROWSPAN=2>&nbsp;</TD>"));
    // A block of a single row carries no ROWSPAN attribute.
    EXPECT_EQ(lines[4], QStringLiteral("<TD WIDTH=\"67%\" ALIGN=RIGHT COLSPAN=2>&nbsp;</TD>"));
}

TEST(MdlFlexGridHTML, CellAttributes) {
    struct Case {
        const char* name;
        // Changes a grid of one cell; whatever it leaves alone keeps its default.
        std::function<void(FlexGridModel&)> set;
        // The complete line expected for that cell, so an extra attribute fails as well as a
        // missing one.
        const char* line;
    };
    const std::vector<Case> cases = {
        {"face and colour in one FONT",
         [](FlexGridModel& m) {
             // Face and colour have to share one FONT tag. 0x0000FF has only its red byte set and
             // is written as #FF0000.
             m.setFontName(0, 0, QStringLiteral("Arial"));
             m.setForeColor(0, 0, 0x0000FF);
         },
         "<TD WIDTH=\"100%\" ALIGN=RIGHT><FONT FACE=\"Arial\" COLOR=\"#FF0000\">&nbsp;</FONT></TD>"},
        {"escaped text", [](FlexGridModel& m) { m.setText(0, 0, QStringLiteral("a<b & c>d")); },
         "<TD WIDTH=\"100%\">a&lt;b &amp; c&gt;d</TD>"},
        {"black back colour is none", [](FlexGridModel& m) { m.setBackColor(0, 0, 0); },
         "<TD WIDTH=\"100%\" ALIGN=RIGHT>&nbsp;</TD>"},
        {"numbers right", [](FlexGridModel& m) { m.setText(0, 0, QStringLiteral("1,234.50")); },
         "<TD WIDTH=\"100%\" ALIGN=RIGHT>1,234.50</TD>"},
        {"negative right", [](FlexGridModel& m) { m.setText(0, 0, QStringLiteral("-12")); },
         "<TD WIDTH=\"100%\" ALIGN=RIGHT>-12</TD>"},
        {"dash inside left", [](FlexGridModel& m) { m.setText(0, 0, QStringLiteral("12-5")); },
         "<TD WIDTH=\"100%\">12-5</TD>"},
        {"plus left", [](FlexGridModel& m) { m.setText(0, 0, QStringLiteral("+3")); },
         "<TD WIDTH=\"100%\">+3</TD>"},
        {"date column general", [](FlexGridModel& m) { m.setColDataType(0, grid::TypeDate); },
         "<TD WIDTH=\"100%\">&nbsp;</TD>"},
        {"centre bottom", [](FlexGridModel& m) { m.setColAlignment(0, grid::CenterBottom); },
         "<TD WIDTH=\"100%\" ALIGN=CENTER VALIGN=BOTTOM>&nbsp;</TD>"},
        {"styles",
         [](FlexGridModel& m) {
             m.setFontBold(0, 0, true);
             m.setFontItalic(0, 0, true);
             m.setText(0, 0, QStringLiteral("x"));
         },
         "<TD WIDTH=\"100%\"><B><I>x</B></I></TD>"},
    };
    for (const Case& c : cases) {
        // A fresh model for each case, so no setting carries over into the next one.
        FlexGridModel m;
        plainColours(m);
        m.setRows(1);
        m.setCols(1);
        // With a single column and no control width the cell takes 100 percent, whatever number is
        // used here.
        m.setColWidth(0, 1500);
        c.set(m);
        const QStringList lines = cellLines(m);
        ASSERT_EQ(lines.size(), 1) << c.name;
        EXPECT_EQ(lines[0], QString::fromUtf8(c.line)) << c.name;
    }
}

TEST(MdlFlexGridHTML, TableWidthCountsHiddenColumnsAndTheControl) {
    FlexGridModel g;
    plainColours(g);
    g.setRows(1);
    g.setCols(2);
    g.setColWidth(0, 1500);
    g.setColWidth(1, 1500);
    g.setColHidden(1, true);
    const auto tableLine = [&](int controlWidth) {
        test::TempRoot root;
        const QString path = root.path(QStringLiteral("Reports/w.html"));
        EXPECT_TRUE(SaveGridAsHTML(g, path, controlWidth));
        const QString html = QString::fromLatin1(test::TempRoot::readAll(path));
        // Sections count from 0, so this is the tenth line of the page. A change to the lines
        // written before the table moves it.
        return html.section(QStringLiteral("\r\n"), 9, 9);
    };
    // 3000 twips x 1.3 / 15 = 260; a control of 4500 twips makes it 390.
    EXPECT_EQ(tableLine(0), QStringLiteral("<TABLE BORDER CELLSPACING=0 CELLPADDING=2 VALIGN=CENTER "
                                           "BGCOLOR=\"#FFFFFF\" BORDERCOLOR=\"#C0C0C0\" WIDTH=260>"));
    EXPECT_TRUE(tableLine(4500).endsWith(QStringLiteral("WIDTH=390>")));
    // The width is a share of the control, 1500 of 4500 twips or 33 percent, and the hidden column
    // writes no cell of its own.
    EXPECT_EQ(cellLines(g, 4500), QStringList{QStringLiteral("<TD WIDTH=\"33%\" ALIGN=RIGHT>&nbsp;</TD>")});

    // A file that cannot be created is reported through the return value.
    EXPECT_FALSE(SaveGridAsHTML(g, QStringLiteral("/nonexistent-folder/x.html")));
}

TEST(MdlFlexGridHTML, Helpers) {
    EXPECT_EQ(ColorToHTML(0x0000FF), QStringLiteral("\"#FF0000\""));
    // Red and blue change places: the bytes 0A, 0B, 0C come out as 0C, 0B, 0A. The quotes are part
    // of the result, ready to be used as an attribute value.
    EXPECT_EQ(ColorToHTML(0x0A0B0C), QStringLiteral("\"#0C0B0A\""));
    // A system colour is looked up in the palette when it is converted, so the expected text is
    // taken from the same palette and not fixed here.
    const QColor window = QGuiApplication::palette().color(QPalette::Active, QPalette::Base);
    EXPECT_EQ(ColorToHTML(grid::kSysWindow), u'"' + window.name().toUpper() + u'"');

    // Empty text becomes a non-breaking space, which is why blank cells show &nbsp; in the lines
    // above.
    EXPECT_EQ(HTMLEncode(QString()), QStringLiteral("&nbsp;"));
    // Only the ampersand changes here; double quotes pass through as they are.
    EXPECT_EQ(HTMLEncode(QStringLiteral("\"&\"")), QStringLiteral("\"&amp;\""));

    // The first case has a replacement that contains the search text: each of the three letters is
    // doubled once, giving six, and the new text is not searched again. An empty search text
    // changes nothing.
    const std::vector<std::tuple<const char*, const char*, const char*, const char*>> replaceCases = {
        {"aaa", "a", "aa", "aaaaaa"},
        {"abab", "ab", "b", "bb"},
        {"abc", "", "x", "abc"},
        {"abc", "z", "x", "abc"}};
    for (const auto& [text, search, replacement, expected] : replaceCases) {
        QString t = QString::fromLatin1(text);
        ReplaceAll(t, QString::fromLatin1(search), QString::fromLatin1(replacement));
        EXPECT_EQ(t, QString::fromLatin1(expected)) << text << " " << search;
    }
    // Surrounding blanks and thousands commas are accepted but a leading plus is not, which
    // matches "+3" staying left aligned in the cell cases.
    EXPECT_TRUE(IsNumericText(QStringLiteral(" 1,234.50 ")));
    EXPECT_FALSE(IsNumericText(QStringLiteral("+3")));
}

// The grid-to-text writer reads any model: rows after the heading, columns 0 and 1.
TEST(MdlFlexGridHTML, TextWriterReadsTheGridModel) {
    FlexGridModel g;
    g.setRows(3);
    g.setCols(3);
    g.setFixedRows(1);
    g.setText(0, 0, QStringLiteral("Time"));
    g.setText(1, 0, QStringLiteral("9:15:00 AM"));
    g.setText(1, 1, QStringLiteral("Login"));
    g.setText(1, 2, QStringLiteral("not written"));
    // Column 0 of this row is left empty; the separator is still written, so the line begins with
    // " | ".
    g.setText(2, 1, QStringLiteral("Feed"));
    test::TempRoot root;
    const QString path = root.path(QStringLiteral("Logs/MessageEvents.txt"));
    MdlCommFunction::SaveGridAsText(path, g);
    // The heading row is skipped, column 2 is ignored, and each line ends with CR LF, the last one
    // included.
    EXPECT_EQ(test::TempRoot::readAll(path), QByteArray("9:15:00 AM | Login\r\n | Feed\r\n"));
}
