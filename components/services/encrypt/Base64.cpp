/*
 * Converts between a byte buffer and Base64 text, both kept in the object: encoding reads the
 * bytes and writes the text, decoding goes the other way, and the buffer properties reach the
 * bytes through StringFunction. Encoded lines end in CR LF, which decoding skips. Failures show in
 * two ways: an empty buffer makes encoding throw, while bad text makes decoding raise the Error
 * signal and leaves the bytes unchanged.
 */
#include "components/services/encrypt/Base64.h"

#include "components/services/encrypt/StringFunction.h"
#include "platform/BasicError.h"

#include <array>
#include <optional>

namespace zentor {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr qsizetype kLineLength = 64;

// Sextet value of each ASCII code; -1 for a character outside the alphabet.
constexpr std::array<signed char, 128> makeDecodeTable() {
    std::array<signed char, 128> table{};
    table.fill(-1);
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
    return table;
}
constexpr std::array<signed char, 128> kDecodeTable = makeDecodeTable();

bool isSkipped(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

QString encode(const QByteArray& bytes) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    // Each started group of 3 bytes gives 4 characters and each started line adds 2: 50 bytes give
    // 68 characters on 2 lines, 72 in all. The writes below have no bounds check, so this size
    // must match them exactly.
    const qsizetype chars = (n + 2) / 3 * 4;
    const qsizetype lines = (chars + kLineLength - 1) / kLineLength;
    QString text(chars + lines * 2, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    qsizetype column = 0;
    auto put = [&](char16_t c) {
        *out++ = c;
        if (++column == kLineLength) {
            *out++ = u'\r';
            *out++ = u'\n';
            column = 0;
        }
    };
    qsizetype i = 0;
    for (; i + 3 <= n; i += 3) {
        const unsigned v = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
        put(kAlphabet[v >> 18]);
        put(kAlphabet[(v >> 12) & 63]);
        put(kAlphabet[(v >> 6) & 63]);
        put(kAlphabet[v & 63]);
    }
    if (n - i == 1) {
        // The missing low bits are zero: a single byte 77 gives the sextets 19 and 16, hence
        // "TQ==".
        const unsigned v = in[i] << 16;
        put(kAlphabet[v >> 18]);
        put(kAlphabet[(v >> 12) & 63]);
        put(u'=');
        put(u'=');
    } else if (n - i == 2) {
        const unsigned v = (in[i] << 16) | (in[i + 1] << 8);
        put(kAlphabet[v >> 18]);
        put(kAlphabet[(v >> 12) & 63]);
        put(kAlphabet[(v >> 6) & 63]);
        put(u'=');
    }
    // A full last line already has its CR LF: 48 bytes fill exactly 64 characters and leave the
    // column at 0.
    if (column != 0) {
        *out++ = u'\r';
        *out++ = u'\n';
    }
    return text;
}

// Nothing when the text is not Base64.
std::optional<QByteArray> decode(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size() / 4 * 3);
    unsigned group = 0;  // sextets of the current 4-character group
    int inGroup = 0;     // characters of the current group, padding included
    int padding = 0;     // "=" seen; only skipped characters and more "=" may follow
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (isSkipped(c)) continue;
        if (c == u'=') {
            // Padding stands only in the last two places of a group.
            if (inGroup < 2) return std::nullopt;
            ++padding;
        } else {
            // The range test must come before the lookup, since the table has only 128 entries.
            if (padding > 0 || c >= 128 || kDecodeTable[c] < 0) return std::nullopt;
            group = (group << 6) | static_cast<unsigned>(kDecodeTable[c]);
        }
        if (++inGroup < 4) continue;
        // A padded group holds only 18 or 12 bits, which move to the top of the 24. "TQ==" gives
        // 0x4D0, shifted by 12 to 0x4D0000, so the one byte kept is 77.
        group <<= 6 * padding;
        bytes.append(static_cast<char>(group >> 16));
        if (padding < 2) bytes.append(static_cast<char>((group >> 8) & 0xFF));
        if (padding < 1) bytes.append(static_cast<char>(group & 0xFF));
        group = 0;
        inGroup = 0;
        // A padded group ends the text: a further "=" finds inGroup 0 and fails above.
    }
    // An unfinished group such as "TWF" is refused; empty or all-blank text passes and gives an
    // empty array.
    if (inGroup != 0) return std::nullopt;
    return bytes;
}

}  // namespace

Base64::Base64(QObject* parent) : QObject(parent) {}

void Base64::Base64Encode() {
    if (bytes_.isEmpty()) throw BasicError::subscriptOutOfRange();
    text_ = encode(bytes_);
}

void Base64::Base64Decode() {
    std::optional<QByteArray> bytes = decode(text_);
    if (!bytes) {
        Q_EMIT Error(kInvalidData, QStringLiteral("CryptStringToBinary"),
                     QStringLiteral("Base64.Base64Decode"));
        return;
    }
    bytes_ = std::move(*bytes);
}

QString Base64::TxtBuffer() const { return StringFunction::BytesToText(bytes_); }

void Base64::setTxtBuffer(const QString& sNewValue) { bytes_ = StringFunction::TextToBytes(sNewValue); }

QString Base64::UniBuffer() const { return StringFunction::BytesToUnicode(bytes_); }

void Base64::setUniBuffer(const QString& sNewValue) {
    bytes_ = StringFunction::TextToUnicodeBytes(sNewValue);
}

}  // namespace zentor
