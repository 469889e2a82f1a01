#include "monitors/SignalLog.h"

#include "marketdata/QuoteStore.h"
#include "platform/Basic.h"
#include "platform/FileIo.h"

#include <QTime>

namespace zentor {

namespace {

constexpr std::uint32_t kGreen = 0x8000;
constexpr std::uint32_t kRed = 0x21CFD;

}  // namespace

SignalLook SignalLookOf(const QString& text) {
    if (text == QLatin1String("New High") || text.startsWith(u'B')) return {kGreen, SignalPicture::High};
    if (text == QLatin1String("New Low") || text.startsWith(u'S')) return {kRed, SignalPicture::Low};
    return {0, SignalPicture::Alert};
}

QString SignalFilterLetter(const QString& tabKey) {
    if (tabKey == QLatin1String("All")) return QStringLiteral("ALL");
    if (tabKey == QLatin1String("Buy")) return QStringLiteral("B");
    if (tabKey == QLatin1String("Sell")) return QStringLiteral("S");
    if (tabKey == QLatin1String("Volatile")) return QStringLiteral("V");
    if (tabKey == QLatin1String("ScanAlerts")) return QStringLiteral("A");
    return {};
}

bool SignalRowVisible(const QString& letter, const QString& text) {
    if (letter == QLatin1String("ALL")) return true;
    return !letter.isEmpty() && text.startsWith(letter);
}

SignalRow MakeSignalRow(const QuoteStore& quotes, std::int32_t symbolNumber, const QString& text,
                        const QTime& serverTime) {
    SignalRow row;
    row.Time = serverTime.toString(QStringLiteral("hh:mm:ss"));
    row.Comments = text;
    row.ScripCode = QString::number(symbolNumber);
    if (quotes.IsSymbol(symbolNumber)) {
        const auto i = static_cast<std::size_t>(symbolNumber);
        const SymbolRecord& s = quotes.Symbols()[i];
        row.ScripName = s.TradingSymbol;
        row.Price = QString::number(s.LastPrice, 'f', 2);
        row.ChangePct = basic::numberToText(quotes.Quotes()[i].ChangePct) + u'%';
    }
    return row;
}

bool SignalLog::Add(SignalRow row) {
    screen_.push_front(std::move(row));
    if (screen_.size() <= static_cast<std::size_t>(kScreenRows)) return false;
    older_.push_front(std::move(screen_.back()));
    screen_.pop_back();
    return true;
}

std::deque<SignalRow> SignalLog::AllRows() const {
    std::deque<SignalRow> all = screen_;
    all.insert(all.end(), older_.begin(), older_.end());
    return all;
}

QStringList SignalLog::ReportCsv() const {
    QStringList lines;
    QStringList header;
    for (const char* h : kSignalHeaders) header.append(QString::fromLatin1(h));
    lines.append(header.join(u','));
    for (const SignalRow& r : screen_) lines.append(r.cells().join(u','));
    for (const SignalRow& r : older_) lines.append(r.cells().join(u','));
    return lines;
}

QString SignalLog::ReportHtml(const QString& title) const {
    QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"><title>") + title.toHtmlEscaped() +
                   QStringLiteral("</title></head><body><table border=\"1\">\n<tr>");
    for (const char* h : kSignalHeaders) html += QStringLiteral("<th>") + QString::fromLatin1(h) + QStringLiteral("</th>");
    html += QStringLiteral("</tr>\n");
    const auto addRow = [&html](const SignalRow& r) {
        html += QStringLiteral("<tr>");
        for (const QString& c : r.cells()) html += QStringLiteral("<td>") + c.toHtmlEscaped() + QStringLiteral("</td>");
        html += QStringLiteral("</tr>\n");
    };
    for (const SignalRow& r : screen_) addRow(r);
    for (const SignalRow& r : older_) addRow(r);
    html += QStringLiteral("</table></body></html>\n");
    return html;
}

bool SignalLog::SaveReport(const QString& path, const QString& title, QString& error) const {
    const bool html = path.endsWith(QLatin1String(".html"), Qt::CaseInsensitive) ||
                      path.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive);
    const QString text = html ? ReportHtml(title) : ReportCsv().join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    if (!fileio::writeAtomically(path, text.toUtf8())) {
        error = QStringLiteral("The report cannot be written: ") + path;
        return false;
    }
    return true;
}

QString SignalReportFileName(int year, int month, int day, const QString& title) {
    return QString::number(year) + u'_' + QString::number(month) + u'_' + QString::number(day) + u'_' + title;
}

}  // namespace zentor
