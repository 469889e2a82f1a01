#pragma once

// A certificate for the simulator's HTTPS port, made fresh at every start: a P-256 key and a
// self-signed certificate for 127.0.0.1 and localhost, valid for 30 days. The key never leaves the
// process; the certificate is written where the tests read it, and a client that trusts exactly
// that certificate verifies the simulator as it would verify a real server.

#include <optional>
#include <string>

namespace marketsim {

struct TestCertificate {
    std::string certificatePem;
    std::string privateKeyPem;  // kept in memory only
};

// Nothing, with the reason in error, when OpenSSL cannot make one.
std::optional<TestCertificate> makeTestCertificate(std::string& error);

}  // namespace marketsim
