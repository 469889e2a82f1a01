#pragma once

// Conversions between byte buffers and texts behind the text views of Base64. Internal to the
// library: they are hidden from its exported symbols.

#include <QByteArray>
#include <QString>

namespace zentor::StringFunction {

// One character per byte, the character's code being the byte's value (U+0000 to U+00FF).
[[gnu::visibility("hidden")]] QString BytesToText(const QByteArray& bytes);

// Two bytes per UTF-16 code unit, low byte first; an odd last byte belongs to no character.
[[gnu::visibility("hidden")]] QString BytesToUnicode(const QByteArray& bytes);

// One byte per character (its low byte) while every character is up to U+00FF; as soon as one is
// above, the whole text as UTF-16, two bytes per character, low byte first. Empty for empty text.
[[gnu::visibility("hidden")]] QByteArray TextToBytes(const QString& text);

// The text as UTF-16, two bytes per character, low byte first.
[[gnu::visibility("hidden")]] QByteArray TextToUnicodeBytes(const QString& text);

}  // namespace zentor::StringFunction
