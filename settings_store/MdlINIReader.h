#pragma once

// The one road to the INI settings files: write one value, read one value as text, read one value
// as a whole number. Each call names the section, the key, the full path of the file and, for
// reads, the default; nothing is kept between calls, so every read sees the last write and a file
// edited by hand is read as it stands. Missing or unusable files read as defaults and are never
// reported as errors.
//
// The files that hold secrets, "Users.ini" (remembered password, broker session) and
// "Robotic.ini" (broker API keys), are always written readable by their owner only.

#include <QString>
#include <Qt>
#include <concepts>
#include <cstdint>

namespace zentor::MdlINIReader {

// Writes a value turned into text: text as it is, whole numbers in decimal, decimals in their
// shortest form with up to 15 significant digits (2.5, 250, 0.01), a truth as "True" or "False"
// and a check box's state as "0" (clear), "1" (ticked) or "2" (greyed). Non-zero when written.
//
// The truth overload accepts only a real bool, so a string literal or a pointer can never be
// taken for one; a 16-bit number goes to the 32-bit form by promotion, and a 64-bit or unsigned
// number does not compile (no caller stores one).
std::int32_t WriteIniValue(const QString& section, const QString& key, const QString& value,
                           const QString& filePath);
std::int32_t WriteIniValue(const QString& section, const QString& key, std::int32_t value,
                           const QString& filePath);
std::int32_t WriteIniValue(const QString& section, const QString& key, double value, const QString& filePath);
std::int32_t WriteIniValue(const QString& section, const QString& key, Qt::CheckState value,
                           const QString& filePath);

std::int32_t WriteIniTruth(const QString& section, const QString& key, bool value, const QString& filePath);

template <typename T>
requires std::same_as<T, bool> std::int32_t WriteIniValue(const QString& section, const QString& key, T value,
                                                          const QString& filePath) {
    return WriteIniTruth(section, key, value, filePath);
}

// The stored text (at most 1023 characters); the default, cut the same way, when the file, the
// section or the key is missing. A key stored with an empty value gives empty text.
QString ReadIniString(const QString& section, const QString& key, const QString& filePath,
                      const QString& defaultText);

// The whole number at the start of the stored value (an optional minus sign and decimal digits,
// up to the first other character; 0 when the value does not start with one, so "2.5" is 2 and
// "True" is 0). The default when the file, section or key is missing or the value is empty.
// A number beyond the 32-bit range gives the nearest 32-bit value.
std::int32_t ReadIniInt(const QString& section, const QString& key, const QString& filePath,
                        std::int32_t defaultValue);

// Whether a settings file holds secrets and is written for its owner only (by its file name).
bool HoldsSecrets(const QString& filePath);

}  // namespace zentor::MdlINIReader
