#pragma once

#include <QString>

namespace zentor {

// The SHA-256 digest (FIPS 180-4) of a text, as the broker logins send it: 64 lowercase
// hexadecimal digits. One byte enters the hash per UTF-16 code unit of the text, the unit's low
// 8 bits, so for text up to U+00FF this is the digest of its ISO 8859-1 bytes. A character above
// U+00FF contributes only its low byte (U+20AC hashes as 0xAC).
//
// C++ forbids a member function named like its class, so the digest is Digest(). An object keeps
// nothing between calls.
class SHA256 {
public:
    QString Digest(const QString& sMessage) const;
};

}  // namespace zentor
