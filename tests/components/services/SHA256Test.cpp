/*
 * Compares SHA256::Digest with known digests and with Qt's own SHA-256. Digest takes text, hashes
 * the low byte of each UTF-16 unit and returns 64 lower-case hex digits. The tests therefore build
 * a text and the bytes it should stand for side by side and hash the bytes through reference().
 */
#include "components/services/encrypt/SHA256.h"

#include <gtest/gtest.h>
#include <QCryptographicHash>

namespace zentor {
namespace {

// toHex() writes two lower-case digits for each byte, leading zeros included, so the result can be
// compared with Digest as plain text.
QString reference(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

TEST(SHA256Test, StandardVectors) {
    struct Case {
        QString message;
        const char* digest;
    };
    const Case cases[] = {
        {QStringLiteral("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {QString(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        // Two blocks; its fourth hash word (0c3e6039) keeps its leading zero digit.
        {QStringLiteral("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {QString(1000000, QLatin1Char('a')),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    const SHA256 sha;
    for (const Case& c : cases) {
        // A failure prints the length, not the message, because one of the messages has a million
        // characters.
        EXPECT_EQ(sha.Digest(c.message), QLatin1String(c.digest)) << c.message.size();
    }
}

// Every length around the block boundaries (55 bytes fit one block with the padding, 56 and 64
// need two), with bytes across the whole 0-255 range.
TEST(SHA256Test, BlockBoundariesMatchReference) {
    const SHA256 sha;
    // 200 bytes and their padding take four blocks, so the ends of the first three blocks are all
    // crossed one length at a time.
    for (int n = 0; n <= 200; ++n) {
        QString text;
        QByteArray bytes;
        for (int i = 0; i < n; ++i) {
            // Because 151 is odd, no byte value occurs twice within one text. The n * 7 part
            // shifts the start, so texts of different lengths begin with different bytes.
            const auto b = static_cast<unsigned char>((i * 151 + n * 7 + 13) & 0xFF);
            text.append(QChar(b));
            bytes.append(static_cast<char>(b));
        }
        const QString digest = sha.Digest(text);
        ASSERT_EQ(digest, reference(bytes)) << "length " << n;
        ASSERT_EQ(digest.size(), 64);
    }
}

TEST(SHA256Test, EachCodeUnitGivesItsLowByte) {
    struct Case {
        QString message;
        QByteArray bytes;
    };
    // U+0100 shows the rule best: its low byte is 00, so it hashes like a NUL. The byte arrays
    // that hold zeros get an explicit length, as a plain literal would end at the first zero.
    const Case cases[] = {
        {QString(QChar(0x00E9)), QByteArray("\xE9", 1)},
        {QString(QChar(0x0100)), QByteArray("\x00", 1)},
        {QString(QChar(0x20AC)), QByteArray("\xAC", 1)},
        // U+1F600 is the surrogate pair D83D DE00.
        {QString::fromUtf8("\xF0\x9F\x98\x80"), QByteArray("\x3D\x00", 2)},
        {QString(3, QChar(0)), QByteArray(3, '\0')},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), QByteArray("a\0b", 3)},
        {QStringLiteral("user01|Key\u00E9"), QByteArray("user01|Key\xE9")},
    };
    const SHA256 sha;
    for (const Case& c : cases)
        EXPECT_EQ(sha.Digest(c.message), reference(c.bytes)) << c.bytes.toHex().data();
    // Zero bytes count towards the length, so two and three of them must give different digests.
    EXPECT_NE(sha.Digest(QString(2, QChar(0))), sha.Digest(QString(3, QChar(0))));
}

TEST(SHA256Test, RepeatedCallsAgreeAndLeaveTheTextAlone) {
    const SHA256 sha;
    const QString password = QStringLiteral("Secret@123");
    const QString first = sha.Digest(password);
    // Another text is hashed in between; state left over from it would change the digest on the
    // next line.
    EXPECT_EQ(sha.Digest(QStringLiteral("other text")), reference("other text"));
    EXPECT_EQ(sha.Digest(password), first);
    EXPECT_EQ(password, QStringLiteral("Secret@123"));
    for (const QChar c : first)
        EXPECT_TRUE(QStringLiteral("0123456789abcdef").contains(c)) << first.toStdString();
}

}  // namespace
}  // namespace zentor
