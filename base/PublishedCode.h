#pragma once

// Programs from the vendor's download site (the updater, the upgrade installer, the remote-support
// tools) run only when the file and the checksum the server publishes beside it both came over
// HTTPS, and the file's SHA-256 matches that checksum. The request components verify every
// certificate (an extra authority only where a test adds its simulator's) and never follow a
// redirect from HTTPS to plain HTTP, so an HTTPS address that answered was a verified server.
// Over plain HTTP anyone on the way could swap both the file and its checksum: such a file is kept
// where it was saved and the trader is told where, but it is not run.

#include <QString>

namespace zentor::PublishedCode {

// True for an address (or a base address) whose scheme is HTTPS.
bool OverVerifiedTls(const QString& address);

// The checksum in a published "<file>.sha256" text: its first word when that is 64 hexadecimal
// digits ("<hex>" or "<hex>  <name>", as the common tools write it), in lower case; empty otherwise.
QString ChecksumOf(const QString& published);

// The SHA-256 of a file's bytes as 64 lower-case hexadecimal digits; empty when unreadable.
QString FileDigest(const QString& path);

// What the trader is told of a program that came over plain HTTP and was not run.
QString NotRunOverPlainHttp(const QString& name, const QString& savedPath);

}  // namespace zentor::PublishedCode
