/*
 * Writes and reads back the tag text of an order, so the writer's sequence of parts and the
 * reader's pattern must change together.
 */
#include "orders/OrderTags.h"

#include "trademanager/OrderPort.h"

#include <QRegularExpression>

namespace zentor {

namespace {
const QString kStampFormat = QStringLiteral("yyMMddHHmmsszzz");
}

QString RunTagOf(const QDateTime& start) { return QStringLiteral("Z") + start.toString(kStampFormat) + u'-'; }

QString OrderTag(const QString& runTag, std::int32_t sequence, std::int32_t initiatedBy, bool squareOffExit) {
    return runTag + QString::number(sequence) +
           (initiatedBy == OrderInitiators::Customer ? QStringLiteral("M") : QString()) +
           (squareOffExit ? QStringLiteral("Q") : QString());
}

std::optional<ReadTag> ReadOrderTag(const QString& remarks) {
    // "Z260105091500123-7M" gives stamp 260105091500123, the customer and no square-off exit: an
    // absent letter leaves its group empty.
    static const QRegularExpression tag(QStringLiteral("^Z(\\d{15})-\\d+(M?)(Q?)$"));
    const QRegularExpressionMatch m = tag.match(remarks);
    if (!m.hasMatch()) return std::nullopt;
    return ReadTag{m.captured(1), m.captured(2).isEmpty() ? OrderInitiators::System : OrderInitiators::Customer,
                   !m.captured(3).isEmpty()};
}

// Skips the "Z"; the format's length serves because each of its letters yields one digit.
QString RunStampOf(const QString& runTag) { return runTag.mid(1, kStampFormat.size()); }

}  // namespace zentor
