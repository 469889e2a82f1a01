/*
 * Pins down how a Base64 object turns its byte buffer into text and back. A test fills one side
 * through a setter, calls Base64Encode or Base64Decode, and reads the other side through a getter;
 * the fixture keeps a list of the errors raised on the way. There are two ways to fail: text that
 * cannot be decoded raises the Error signal and leaves the bytes alone, while encoding an empty
 * buffer throws a BasicError and raises no signal. The Txt and Uni setters fill the same byte
 * buffer, each with its own rule for turning characters into bytes.
 */
#include "components/services/encrypt/Base64.h"

#include "platform/BasicError.h"

#include <gtest/gtest.h>
#include <QStringList>

namespace zentor {
namespace {

struct ErrorEvent {
    int number;
    QString description;
    QString source;
};

// A Base64 object with every Error event it raises recorded.
class Base64Test : public ::testing::Test {
protected:
    Base64Test() {
        // The signal arrives during the call that raises it, so a test can look at events as soon
        // as Base64Decode returns.
        QObject::connect(&b64, &Base64::Error,
                         [this](int number, const QString& description, const QString& source) {
                             events.push_back({number, description, source});
                         });
    }

    // The factor 37 is odd, so the sequence (11, 48, 85 and so on) runs through all 256 byte
    // values before it repeats. Buffers of 256 bytes or more therefore hold every value.
    static QByteArray bytesOf(int n) {
        QByteArray bytes;
        for (int i = 0; i < n; ++i) bytes.append(static_cast<char>((i * 37 + 11) & 0xFF));
        return bytes;
    }

    // The expected layout built from Qt's own encoder: 64-character lines, each ended by CR LF.
    static QString expectedText(const QByteArray& bytes) {
        const QString flat = QString::fromLatin1(bytes.toBase64());
        QString text;
        // mid() returns what is left when fewer than 64 characters remain. For 49 bytes the flat
        // text has 68 characters, which gives one line of 64 and one of 4.
        for (qsizetype i = 0; i < flat.size(); i += 64) text += flat.mid(i, 64) + QStringLiteral("\r\n");
        return text;
    }

    Base64 b64;
    std::vector<ErrorEvent> events;
};

TEST_F(Base64Test, LineLayoutAt48And49Bytes) {
    // 48 bytes are 16 groups of three and make exactly 64 characters. The full line gets one CR
    // LF, and no empty line may follow it.
    b64.setBytBuffer(QByteArray(48, '\0'));
    b64.Base64Encode();
    EXPECT_EQ(b64.Base64Buf(), QString(64, QLatin1Char('A')) + QStringLiteral("\r\n"));

    b64.setBytBuffer(QByteArray(49, '\0'));
    b64.Base64Encode();
    // The 49th byte opens a new group on a new line: a single zero byte becomes "AA==".
    EXPECT_EQ(b64.Base64Buf(), QString(64, QLatin1Char('A')) + QStringLiteral("\r\nAA==\r\n"));
    EXPECT_TRUE(events.empty());
}

TEST_F(Base64Test, Rfc4648VectorsAndRoundTrips) {
    // One to six bytes cover each kind of ending twice: two padding characters, one, and none.
    const std::pair<const char*, const char*> vectors[] = {
        {"f", "Zg==\r\n"},        {"fo", "Zm8=\r\n"},        {"foo", "Zm9v\r\n"},
        {"foob", "Zm9vYg==\r\n"}, {"fooba", "Zm9vYmE=\r\n"}, {"foobar", "Zm9vYmFy\r\n"},
    };
    for (const auto& [plain, encoded] : vectors) {
        b64.setBytBuffer(plain);
        b64.Base64Encode();
        EXPECT_EQ(b64.Base64Buf(), QLatin1String(encoded));
    }
    // The lengths cover every remainder of three and several line breaks, up to 400 characters of
    // flat text. The loop starts at 1 because encoding an empty buffer throws.
    for (int n = 1; n <= 300; ++n) {
        const QByteArray bytes = bytesOf(n);
        b64.setBytBuffer(bytes);
        b64.Base64Encode();
        ASSERT_EQ(b64.Base64Buf(), expectedText(bytes)) << n;
        // The buffer is overwritten so that the bytes compared below can only come from decoding,
        // not from the earlier setter.
        b64.setBytBuffer("stale");
        b64.Base64Decode();
        ASSERT_EQ(b64.bytBuffer(), bytes) << n;
    }
    EXPECT_TRUE(events.empty());
}

TEST_F(Base64Test, DecodingSkipsBlanksAndLineEnds) {
    // The third text has its line end in the middle of the group "YmFy", so blanks must be dropped
    // before the characters are grouped by four.
    const QString texts[] = {
        QStringLiteral("Zm9vYmFy"),
        QStringLiteral("Zm9v\nYmFy"),
        QStringLiteral(" Zm9v\tYm\r\nFy \r\n"),
        QStringLiteral("Zm9vYmFy\r\n\r\n"),
    };
    for (const QString& text : texts) {
        b64.setBase64Buf(text);
        b64.Base64Decode();
        EXPECT_EQ(b64.bytBuffer(), QByteArray("foobar")) << text.toStdString();
    }
    EXPECT_TRUE(events.empty());
}

// The empty text is the encoding of no bytes.
TEST_F(Base64Test, EmptyTextDecodesToAnEmptyBuffer) {
    // All three texts have no characters left once blanks and line ends are skipped. Decoding them
    // succeeds and empties the buffer, unlike encoding an empty buffer, which fails.
    for (const QString& text : {QString(), QStringLiteral("\r\n"), QStringLiteral("  ")}) {
        b64.setBytBuffer("old");
        b64.setBase64Buf(text);
        b64.Base64Decode();
        EXPECT_TRUE(b64.bytBuffer().isEmpty());
    }
    EXPECT_TRUE(events.empty());
}

TEST_F(Base64Test, TextThatIsNotBase64RaisesOneErrorAndKeepsTheBuffer) {
    // The last text ends in a NUL character, which counts as a bad character and not as the end of
    // the text.
    const QString texts[] = {
        QStringLiteral("Zm9v!mFy"),   // outside the alphabet
        QStringLiteral("Zm9vYmF"),    // not a whole group
        QStringLiteral("Z==="),       // padding too early in the group
        QStringLiteral("Zg==Zg=="),   // data after padding
        QStringLiteral("Zm9v="),      // padding alone
        QStringLiteral("Zg=a"),       // a character after "="
        QStringLiteral("Zm9-"),       // URL-safe alphabet is not this one
        QStringLiteral("Zm\u00E9v"),  // a character above ASCII
        QStringLiteral("Zm9v") + QChar(0),
    };
    const QByteArray before("\x01\x02\x03", 3);
    for (const QString& text : texts) {
        // Clearing the list on each turn ties the count of one below to the text at hand.
        events.clear();
        b64.setBytBuffer(before);
        b64.setBase64Buf(text);
        b64.Base64Decode();
        EXPECT_EQ(b64.bytBuffer(), before) << text.toStdString();
        ASSERT_EQ(events.size(), 1u) << text.toStdString();
        EXPECT_EQ(events[0].number, 13);
        EXPECT_EQ(events[0].description, QStringLiteral("CryptStringToBinary"));
        EXPECT_EQ(events[0].source, QStringLiteral("Base64.Base64Decode"));
        // A failed decode leaves the text as it was too, so the caller can still read what was
        // refused.
        EXPECT_EQ(b64.Base64Buf(), text);
    }
}

TEST_F(Base64Test, EncodingAnEmptyBufferFailsWithError9AndNoEvent) {
    // Expects the throw for whatever the buffer holds at the moment of the call. An exception of
    // another type is not caught here and fails the test.
    auto expectError9 = [this] {
        try {
            b64.Base64Encode();
            ADD_FAILURE() << "no error";
        } catch (const BasicError& e) {
            EXPECT_EQ(e.number(), 9);
        }
    };
    expectError9();
    EXPECT_EQ(b64.Base64Buf(), QString());

    // With some text already in place, the check at the end can show that a failed encode does not
    // clear it.
    b64.setBase64Buf(QStringLiteral("Zm9v\r\n"));
    b64.setBytBuffer(QByteArray());
    expectError9();
    b64.setUniBuffer(QString());
    expectError9();
    EXPECT_EQ(b64.Base64Buf(), QStringLiteral("Zm9v\r\n"));
    EXPECT_TRUE(events.empty());
}

TEST_F(Base64Test, TxtBufferKeepsOneBytePerCharacterUpToFF) {
    // The highest character here is U+00FF, which still fits one byte, so six characters give six
    // bytes, the NUL included.
    const QString text = QStringLiteral("Ab\u00E9\u00FF") + QChar(0) + QStringLiteral("z");
    b64.setTxtBuffer(text);
    EXPECT_EQ(b64.bytBuffer(), QByteArray("Ab\xE9\xFF\0z", 6));
    EXPECT_EQ(b64.TxtBuffer(), text);
}

TEST_F(Base64Test, TxtBufferTakesTheWholeTextAsUtf16OnceOneCharacterIsAboveFF) {
    b64.setTxtBuffer(QStringLiteral("a\u20ACb"));
    // The literal is in two parts because a hex escape takes in every hex digit after it: "\x20b"
    // would read as one escape. The euro sign U+20AC is stored low byte first, as AC 20.
    EXPECT_EQ(b64.bytBuffer(), QByteArray("a\0\xAC\x20"
                                          "b\0",
                                          6));
    const QString back = b64.TxtBuffer();
    EXPECT_EQ(back.size(), 6);
    // Reading back makes one character of each byte, so text stored as UTF-16 does not return as
    // it went in: 3 characters become 6 bytes and then 6 characters.
    EXPECT_EQ(back,
              QStringLiteral("a") + QChar(0) + QStringLiteral("\u00AC ") + QStringLiteral("b") + QChar(0));
}

TEST_F(Base64Test, UniBufferRoundTripsEveryText) {
    // The emoji takes two UTF-16 units, so the text has 11 units and fills 22 bytes. The NUL at
    // the end must survive as well.
    const QString text = QStringLiteral("Nifty \u20AC ") + QString::fromUtf8("\xF0\x9F\x98\x80") + QChar(0);
    b64.setUniBuffer(text);
    EXPECT_EQ(b64.bytBuffer().size(), text.size() * 2);
    EXPECT_EQ(b64.UniBuffer(), text);
    EXPECT_EQ(b64.bytBuffer().left(4), QByteArray("N\0i\0", 4));
}

TEST_F(Base64Test, ViewsOfUnsetAndOddBuffers) {
    EXPECT_EQ(b64.TxtBuffer(), QString());
    EXPECT_EQ(b64.UniBuffer(), QString());
    b64.setTxtBuffer(QString());
    EXPECT_TRUE(b64.bytBuffer().isEmpty());
    // An odd last byte belongs to no character.
    b64.setBytBuffer(QByteArray("A\0B", 3));
    EXPECT_EQ(b64.UniBuffer(), QStringLiteral("A"));
}

// The object is reachable by property and method names, as callers that bind late use it.
TEST_F(Base64Test, PropertiesAndMethodsByName) {
    // setProperty returns true only for a property the class declares; an unknown name would give
    // false and fail here.
    ASSERT_TRUE(b64.setProperty("TxtBuffer", QStringLiteral("foo")));
    ASSERT_TRUE(QMetaObject::invokeMethod(&b64, "Base64Encode"));
    EXPECT_EQ(b64.property("Base64Buf").toString(), QStringLiteral("Zm9v\r\n"));
}

}  // namespace
}  // namespace zentor
