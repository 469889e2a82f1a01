#pragma once

// How the broker web login window recognises the broker's return in the page address. The address
// is read as a URL: the broker's redirect key names a member of its query ("code=" the member
// "code"), so a key that merely stands somewhere in the address (in a path, in another member's
// value) is not a return.

#include <QString>
#include <cstdint>

namespace zentor::WebLoginRedirect {

// "code=" -> "code".
QString MemberName(const QString& redirectKey);

// The value of the member named by the redirect key (the name compared without letter case),
// decoded; empty when the address has no such member.
QString CodeOf(const QString& address, const QString& redirectKey);

// Flattrade (4): the address is on the vendor's return path (`vendorWebHost` + "/api/login/" +
// the broker name, host and path compared without letter case; a port is compared when the vendor
// host names one) or carries the member. Nuvama (12): the address carries the member. Any other
// broker is never caught.
bool IsCaught(std::int16_t brokerId, const QString& address, const QString& brokerName,
              const QString& vendorWebHost, const QString& redirectKey);

}  // namespace zentor::WebLoginRedirect
