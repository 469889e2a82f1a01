/*
 * Converts between byte buffers and texts, with either one or two bytes per character. TextToBytes
 * chooses the form from the text's content and passes wide text to TextToUnicodeBytes, so the
 * caller cannot tell from the bytes alone which form it got.
 */
#include "components/services/encrypt/StringFunction.h"

#include <algorithm>

namespace zentor::StringFunction {

QString BytesToText(const QByteArray& bytes) { return QString::fromLatin1(bytes); }

QString BytesToUnicode(const QByteArray& bytes) {
    // Rounds down: 5 bytes give 2 units, and the loop never reads the fifth.
    const qsizetype units = bytes.size() / 2;
    QString text(units, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.constData());
    for (qsizetype i = 0; i < units; ++i) {
        out[i] = static_cast<char16_t>(in[2 * i] | (in[2 * i + 1] << 8));
    }
    return text;
}

QByteArray TextToBytes(const QString& text) {
    const bool beyondLatin1 =
        std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() > 0xFF; });
    // One wide character widens its neighbours too: U+0041 U+20AC becomes 41 00 AC 20.
    if (beyondLatin1) return TextToUnicodeBytes(text);
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) bytes[i] = static_cast<char>(text[i].unicode() & 0xFF);
    return bytes;
}

QByteArray TextToUnicodeBytes(const QString& text) {
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        bytes[2 * i] = static_cast<char>(unit & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(unit >> 8);
    }
    return bytes;
}

}  // namespace zentor::StringFunction
