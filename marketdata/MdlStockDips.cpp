/*
 * Writes a symbol's dips report as a header-only CSV, with a file name built from the symbol text.
 */
#include "marketdata/MdlStockDips.h"

#include "platform/FileIo.h"

#include <QDir>

namespace zentor::MdlStockDips {

QString DipsReportHeader() {
    return QStringLiteral("icount,") + QStringLiteral("xScripName,TrnId,WveId,BndId,") +
           QStringLiteral("StPrc,StBPrc,StPos,") + QStringLiteral("EnPrc,EnBPrc,EnPos,") +
           QStringLiteral("RtPrc,RtBPrc,RtPos,RtRt,") + QStringLiteral("RRtPrc,RRtBPrc,RRtPos,") +
           QStringLiteral("CRtPrc,CRtBPrc,CRtPos,") + QStringLiteral("CRRtPrc,CRRtBPrc,CRRtPos,") +
           QStringLiteral("TrnTyp,TrnDrS,TrnDrPS");
}

QString DipsReportPath(const DataRoot& root, const QString& symbolText) {
    return root.reportsDir() + u'/' + DataRoot::safeFileName(symbolText) + QStringLiteral("_DPAllDips.csv");
}

bool WriteDipsReport(const DataRoot& root, std::int32_t /*symbol: no dips are kept for any*/,
                     const QString& symbolText) {
    // The folder comes first because the write needs it; mkpath also succeeds when it already
    // exists.
    if (!QDir().mkpath(root.reportsDir())) return false;
    // The header is plain ASCII, so Latin-1 loses nothing; CR LF is added here because
    // DipsReportHeader leaves it out.
    return fileio::writeAtomically(DipsReportPath(root, symbolText), (DipsReportHeader() + "\r\n").toLatin1());
}

}  // namespace zentor::MdlStockDips
