/*
 * Turns a grid into one HTML page held in memory, then writes it to disk in a single step.
 * SaveGridAsHTML fixes the table width first, because cellLine states each cell's width as a share
 * of it, then walks the visible rows from top to bottom and the columns from left to right. That
 * order matters: the outline indent found on a subtotal row is carried to the rows below it.
 * Conversion to bytes comes last, over the finished page.
 */
#include "shell/MdlFlexGridHTML.h"

#include "platform/Basic.h"
#include "platform/FileIo.h"
#include "platform/grid/FlexGridModel.h"

#include <cmath>

namespace zentor::MdlFlexGridHTML {

using grid::FlexGridModel;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Twips to the table's width unit: the writer widens the grid by 30 percent.
double toTableUnits(double twips) { return twips * 1.3 / grid::kTwipsPerPixel; }

// The "#%" form: a whole percentage, rounded half away from zero; a share that rounds to 0 shows
// only the sign.
QString percentText(double share) {
    // A share of 0.333 gives "33%"; 0.004 becomes 0.4, rounds to 0 and gives "%".
    const auto whole = static_cast<long long>(std::round(share * 100.0));
    return whole == 0 ? QStringLiteral("%") : QString::number(whole) + u'%';
}

// Gives the cell's alignment attributes with a leading space, or nothing where HTML's own default,
// left and vertically centred, already fits.
QString alignmentAttributes(int alignment, int dataType, const QString& text) {
    switch (alignment) {
        case grid::LeftTop:
            return QStringLiteral(" VALIGN=TOP");
        case grid::LeftCenter:
            return {};
        case grid::LeftBottom:
            return QStringLiteral(" VALIGN=BOTTOM");
        case grid::CenterTop:
            return QStringLiteral(" ALIGN=CENTER VALIGN=TOP");
        case grid::CenterCenter:
            return QStringLiteral(" ALIGN=CENTER");
        case grid::CenterBottom:
            return QStringLiteral(" ALIGN=CENTER VALIGN=BOTTOM");
        case grid::RightTop:
            return QStringLiteral(" ALIGN=RIGHT VALIGN=TOP");
        case grid::RightCenter:
            return QStringLiteral(" ALIGN=RIGHT");
        case grid::RightBottom:
            return QStringLiteral(" ALIGN=RIGHT VALIGN=BOTTOM");
        default:
            // A column without one of the nine fixed alignments is aligned by its content: dates
            // left, Booleans centred, and other cells by their text, so "1,250" goes right and
            // "N/A" stays left.
            if (dataType == grid::TypeDate) return {};
            if (dataType == grid::TypeBoolean) return QStringLiteral(" ALIGN=CENTER");
            return IsNumericText(text) ? QStringLiteral(" ALIGN=RIGHT") : QString();
    }
}

// One cell line, or nothing when the cell is covered by a merged range starting elsewhere.
QString cellLine(const FlexGridModel& g, int row, int col, double tableWidth, QString& lastIndent) {
    const grid::CellRange range = g.mergedRange(row, col);
    // Only the top left cell of a merged range is written. For rows 2 to 3 and columns 1 to 3,
    // cell (2,1) gets COLSPAN=3 ROWSPAN=2, while (2,2) and (3,1) return nothing, as the spans
    // already cover their places.
    if (range.col1 < col || range.row1 < row) return {};

    QString spans;
    if (range.col2 > col) spans += QStringLiteral(" COLSPAN=") + QString::number(range.col2 - col + 1);
    if (range.row2 > row) spans += QStringLiteral(" ROWSPAN=") + QString::number(range.row2 - row + 1);

    double width = 0;
    for (int c = range.col1; c <= range.col2; ++c) width += g.colWidth(c);
    // A merged cell counts the widths of all its columns. Both sides of the division are in table
    // units, so the scale cancels out: 1500 twips in a table 6000 twips wide is 25%. The test
    // avoids dividing by zero.
    const QString percent = percentText(tableWidth > 0 ? toTableUnits(width) / tableWidth : 0.0);

    const bool fixedRow = row < g.fixedRows();
    const bool fixedCell = g.isFixed(row, col);
    const int dataType = g.colDataType(col);
    const QString& shown = g.text(row, col);
    QString text = shown;
    // Fixed rows are left out so that the heading of a Boolean column keeps its words. In the
    // other rows a nonzero number shows as "Y" and zero as an empty cell, which HTMLEncode then
    // fills with "&nbsp;".
    if (!fixedRow && dataType == grid::TypeBoolean) {
        text = basic::leadingNumber(shown) != 0 ? QStringLiteral("Y") : QString();
    }
    // Must come before the indent is added, or the ampersands of the indent would be encoded and
    // appear as text.
    text = HTMLEncode(text);
    if (g.outlineBar() && col == g.outlineCol()) {
        // A subtotal row sets the indent from its level, four spaces per level, so level 2 gives
        // eight. Rows that are no subtotal reuse the last one, and rows above the first subtotal
        // have none.
        if (g.isSubtotal(row))
            lastIndent = QStringLiteral("&nbsp&nbsp&nbsp&nbsp").repeated(g.rowOutlineLevel(row));
        text = lastIndent + text;
    }

    QString back;
    // Colour 0 stands for "no colour of its own": a fixed cell then takes the grid's fixed colour,
    // and another cell gets no attribute and shows the table's background. The text colour below
    // follows the same rule.
    if (g.backColor(row, col) != 0) {
        back = QStringLiteral(" BGCOLOR=") + ColorToHTML(g.backColor(row, col));
    } else if (fixedCell) {
        back = QStringLiteral(" BGCOLOR=") + ColorToHTML(g.backColorFixed());
    }
    // Takes the text as the grid shows it, not the encoded one, since added entities would make a
    // number or an empty cell fail the numeric test.
    const QString align = alignmentAttributes(g.colAlignment(col), dataType, shown);
    const QString border =
        fixedCell ? QStringLiteral(" BORDERCOLOR=") + ColorToHTML(g.gridColorFixed()) : QString();

    QString font;
    const QString ownFace = g.fontName(row, col);
    const QString face = ownFace.isEmpty() ? g.gridFontName() : ownFace;
    // The page's outer FONT tag already names the grid's face, so a cell names its own only when
    // it differs.
    if (face != g.gridFontName()) font += QStringLiteral(" FACE=\"") + face + u'"';
    if (g.foreColor(row, col) != 0) {
        font += QStringLiteral(" COLOR=") + ColorToHTML(g.foreColor(row, col));
    } else if (fixedCell) {
        font += QStringLiteral(" COLOR=") + ColorToHTML(g.foreColorFixed());
    }
    const bool bold = g.fontBold(row, col);
    const bool italic = g.fontItalic(row, col);
    const bool underline = g.fontUnderline(row, col);

    QString line = QStringLiteral("<TD WIDTH=\"") + percent + u'"' + back + align + border + spans + u'>';
    if (!font.isEmpty()) line += QStringLiteral("<FONT") + font + u'>';
    if (bold) line += QStringLiteral("<B>");
    if (italic) line += QStringLiteral("<I>");
    if (underline) line += QStringLiteral("<U>");
    line += text;
    if (bold) line += QStringLiteral("</B>");
    if (italic) line += QStringLiteral("</I>");
    if (underline) line += QStringLiteral("</U>");
    if (!font.isEmpty()) line += QStringLiteral("</FONT>");
    line += QStringLiteral("</TD>");
    return line;
}

// windows-1252 as the page declares it; characters the page cannot carry keep their meaning as
// numeric character references instead of turning into "?".
QByteArray toPageBytes(const QString& html) {
    QByteArray out;
    out.reserve(html.size());
    // Going by code points keeps a surrogate pair together: U+1F600 becomes the one reference
    // "&#128512;", and the euro sign "&#8364;". The ampersands added here are not encoded again,
    // because HTMLEncode has already run on the cell texts.
    for (const char32_t cp : html.toUcs4()) {
        if (cp <= 0xFF) {
            out.append(static_cast<char>(cp));
        } else {
            out.append("&#").append(QByteArray::number(static_cast<quint32>(cp))).append(';');
        }
    }
    return out;
}

}  // namespace

bool SaveGridAsHTML(const FlexGridModel& g, const QString& filePath, int controlWidthTwips) {
    QString html;
    const auto writeLine = [&html](const QString& text) { html += text + kCrLf; };

    writeLine(QStringList{
        QStringLiteral("<HTML>"), QStringLiteral("<HEAD>"),
        QStringLiteral("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html;charset=windows-1252\">"),
        QStringLiteral("<META NAME=\"Generator\" CONTENT=\"HTML Report\">"),
        QStringLiteral("<TITLE>HTML Report</TITLE>"), QStringLiteral("</HEAD>"), QStringLiteral("<BODY>"),
        QString()}
                  .join(kCrLf));

    double columnsTwips = 0;
    for (int c = 0; c < g.cols(); ++c) columnsTwips += g.colWidth(c);
    // The control's width is the lower limit: columns of 5000 twips in a control of 6000 give a
    // table based on 6000, and columns of 7000 one based on 7000.
    const double tableWidth = toTableUnits(std::max(columnsTwips, static_cast<double>(controlWidthTwips)));

    writeLine(QStringLiteral("<FONT FACE=\"") + g.gridFontName() + QStringLiteral("\" SIZE=1>") + kCrLf +
              QStringLiteral("<TABLE BORDER CELLSPACING=0 CELLPADDING=2 VALIGN=CENTER") +
              QStringLiteral(" BGCOLOR=") + ColorToHTML(g.gridBackColor()) + QStringLiteral(" BORDERCOLOR=") +
              ColorToHTML(g.gridColor()) + QStringLiteral(" WIDTH=") +
              QString::number(static_cast<long long>(tableWidth)) + u'>' + kCrLf);

    // Lives outside the row loop because cellLine both reads and updates it from one row to the
    // next.
    QString lastIndent;
    for (int r = 0; r < g.rows(); ++r) {
        if (g.rowHeight(r) == 0 || g.rowConcealed(r)) continue;
        writeLine(QStringLiteral("<TR>"));
        for (int c = 0; c < g.cols(); ++c) {
            if (g.colWidth(c) == 0 || g.colHidden(c)) continue;
            const QString line = cellLine(g, r, c, tableWidth, lastIndent);
            // An empty line marks a cell covered by a merged range; a written cell has at least
            // its TD tags.
            if (!line.isEmpty()) writeLine(line);
        }
        writeLine(QStringLiteral("</TR>"));
    }

    writeLine(QStringLiteral("</TABLE>") + kCrLf + kCrLf + QStringLiteral("</BODY>") + kCrLf +
              QStringLiteral("</HTML>") + kCrLf + kCrLf);
    return fileio::writeAtomically(filePath, toPageBytes(html));
}

QString ColorToHTML(std::uint32_t colour) {
    // Padding to six digits keeps the positions below valid: red, 0x0000FF, must read "0000FF" to
    // be turned into "#FF0000".
    const QString hex =
        QStringLiteral("%1").arg(grid::resolveColour(colour), 6, 16, QLatin1Char('0')).toUpper();
    // BBGGRR -> RRGGBB
    return u'"' + (u'#' + hex.mid(4, 2) + hex.mid(2, 2) + hex.mid(0, 2)) + u'"';
}

QString HTMLEncode(const QString& text) {
    QString out = text;
    // The ampersand has to go first; otherwise "<" would become "&lt;" and then "&amp;lt;".
    ReplaceAll(out, QStringLiteral("&"), QStringLiteral("&amp;"));
    ReplaceAll(out, QStringLiteral("<"), QStringLiteral("&lt;"));
    ReplaceAll(out, QStringLiteral(">"), QStringLiteral("&gt;"));
    return out.isEmpty() ? QStringLiteral("&nbsp;") : out;
}

bool IsNumericText(const QString& text) { return grid::isNumericText(text); }

void ReplaceAll(QString& text, const QString& search, const QString& replacement) {
    // QString::replace would insert the replacement around every character for an empty search
    // text.
    if (search.isEmpty()) return;
    text.replace(search, replacement);
}

}  // namespace zentor::MdlFlexGridHTML
