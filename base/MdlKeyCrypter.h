#pragma once

#include <QString>

namespace zentor::MdlKeyCrypter {

// Scrambles a text with a key so that a stored setting is not readable at a glance; calling it
// again on the result with the same key gives the text back. Characters count as their one-byte
// codes (characters above U+00FF are first taken as "?"). The key is read from its last character
// backwards, starting again at the last after the first. An empty text gives an empty text;
// an empty key with a non-empty text throws BasicError 5.
QString KeyCrypt(const QString& text, const QString& key);

}  // namespace zentor::MdlKeyCrypter
