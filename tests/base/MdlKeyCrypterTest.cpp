/*
 * Checks that KeyCrypt combines each character of a text with one key character by exclusive or,
 * walking the key from its last character to its first and starting again when it runs out.
 * Calling it a second time with the same key therefore restores the text.
 */
#include "base/MdlKeyCrypter.h"
#include "platform/BasicError.h"

#include <gtest/gtest.h>

using zentor::MdlKeyCrypter::KeyCrypt;

TEST(KeyCrypt, RoundTripsForEveryLengthAgainstTheKey) {
    const QString key = QStringLiteral("K3y!");
    for (const QString& text : {QStringLiteral("abc"), QStringLiteral("abcd"), QStringLiteral("abcdefghij"),
                                QStringLiteral("p\u00e9ss")}) {
        const QString scrambled = KeyCrypt(text, key);
        EXPECT_EQ(scrambled.size(), text.size());
        // No character of this key is zero, so each one changes its partner: 'a' (0x61) with '!'
        // (0x21) becomes 0x40.
        EXPECT_NE(scrambled, text);
        EXPECT_EQ(KeyCrypt(scrambled, key), text);
    }
}

TEST(KeyCrypt, ReadsTheKeyBackwardsFromItsLastCharacter) {
    // Key "ABC" over five characters uses C, B, A, C, B.
    const QString zeros(5, QChar(0));
    EXPECT_EQ(KeyCrypt(zeros, "ABC"), QStringLiteral("CBACB"));
    // A one-character key combines every character with it.
    EXPECT_EQ(KeyCrypt(QString(3, QChar(0)), "x"), QStringLiteral("xxx"));
}

TEST(KeyCrypt, EqualCharacterGivesNulAndLengthIsKept) {
    const QString out = KeyCrypt("aZ", "Za");  // 'a' meets 'a' (last key char), 'Z' meets 'Z'
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out[0].unicode(), 0);
    EXPECT_EQ(out[1].unicode(), 0);
}

TEST(KeyCrypt, OtherKeyGivesOtherTextAndEmptyKeyFails) {
    const QString s = KeyCrypt("secret", "one");
    const QString wrong = KeyCrypt(s, "two");
    EXPECT_EQ(wrong.size(), 6);
    EXPECT_NE(wrong, QStringLiteral("secret"));
    // An empty key matters only once a character needs it: empty text comes back empty, while a
    // single character raises error 5.
    EXPECT_EQ(KeyCrypt("", ""), QString());
    try {
        KeyCrypt("a", "");
        FAIL() << "empty key accepted";
    } catch (const zentor::BasicError& e) {
        EXPECT_EQ(e.number(), 5);
    }
}
