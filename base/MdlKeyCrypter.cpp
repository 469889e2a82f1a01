/*
 * XORs each byte of a text with a byte of the key, so one routine both scrambles and restores.
 */
#include "base/MdlKeyCrypter.h"

#include "platform/Basic.h"
#include "platform/BasicError.h"

namespace zentor::MdlKeyCrypter {

QString KeyCrypt(const QString& text, const QString& key) {
    if (text.isEmpty()) return {};
    if (key.isEmpty()) throw BasicError::invalidProcedureCall();
    const QByteArray t = basic::toLatin1Bytes(text);
    const QByteArray k = basic::toLatin1Bytes(key);
    const qsizetype keyLength = k.size();
    QByteArray out(t.size(), '\0');
    qsizetype pos = 0;  // 1-based key position; the first character uses the last key character
    for (qsizetype i = 0; i < t.size(); ++i) {
        // With the key "abc" pos runs 3, 2, 1, 3 and so on: the first step goes from 0 to -1,
        // which wraps to "c".
        --pos;
        if (pos < 1) pos = keyLength;
        out[i] = static_cast<char>(static_cast<unsigned char>(t[i]) ^ static_cast<unsigned char>(k[pos - 1]));
    }
    return basic::fromLatin1Bytes(out);
}

}  // namespace zentor::MdlKeyCrypter
