/*
 * Supplies the checks made before a downloaded program is started, and the message shown when it
 * is not. ChecksumOf and FileDigest both give lower-case hexadecimal, so their results compare
 * directly. Both also give an empty text on failure, so a caller must rule out empty before taking
 * equality as a match.
 */
#include "base/PublishedCode.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>

namespace zentor::PublishedCode {

bool OverVerifiedTls(const QString& address) {
    return QUrl(address.trimmed(), QUrl::StrictMode).scheme().compare(QLatin1String("https"),
                                                                       Qt::CaseInsensitive) == 0;
}

QString ChecksumOf(const QString& published) {
    static const QRegularExpression kHex(QStringLiteral("^[0-9a-fA-F]{64}$"));
    static const QRegularExpression kBlanks(QStringLiteral("\\s+"));
    // Trimming comes first because a leading blank would make section 0 empty. From "<hex>
    // tool.exe" only the digits remain.
    const QString word = published.trimmed().section(kBlanks, 0, 0);
    return kHex.match(word).hasMatch() ? word.toLower() : QString();
}

QString FileDigest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) return {};
    return QString::fromLatin1(hash.result().toHex());
}

QString NotRunOverPlainHttp(const QString& name, const QString& savedPath) {
    return name + QStringLiteral(" is saved as ") + QDir::toNativeSeparators(savedPath) +
           QStringLiteral(".\nIt came from the server over plain HTTP, which anyone on the way could "
                          "alter, so it was not started. The server must be reached over HTTPS to "
                          "start programs from it.");
}

}  // namespace zentor::PublishedCode
