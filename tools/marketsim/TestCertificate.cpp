/*
 * Builds a self-signed certificate and its key in memory and returns both as PEM text, or nothing
 * with a reason. The key comes first because the certificate carries its public half, and signing
 * comes last because the signature covers every field and extension set before it. OpenSSL objects
 * sit in owning pointers, so an early return on a failed step frees what was already made.
 */
#include "TestCertificate.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <functional>
#include <memory>

namespace marketsim {

namespace {

template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using Bio = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using Number = std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_free>>;

constexpr long kValidSeconds = 30L * 24 * 3600;

std::string openSslError(const char* step) {
    // Takes the oldest error off OpenSSL's queue; with an empty queue the message is the step's
    // name alone.
    const unsigned long code = ERR_get_error();
    char text[256] = {};
    if (code != 0) ERR_error_string_n(code, text, sizeof text);
    return std::string(step) + (code != 0 ? std::string(": ") + text : std::string());
}

bool addExtension(X509* certificate, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Issuer and subject are the same certificate because it signs itself. The "hash" key
    // identifier is computed from the subject's public key, so the key must be set before
    // extensions are added.
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension) return false;
    // The certificate takes a copy, so the local extension is freed whether or not adding worked.
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

std::string pemOf(const std::function<int(BIO*)>& write) {
    Bio bio(BIO_new(BIO_s_mem()));
    if (!bio || write(bio.get()) != 1) return {};
    char* data = nullptr;
    // The data pointer looks into the BIO's own memory, so the text is copied out before the BIO
    // is freed on return.
    const long length = BIO_get_mem_data(bio.get(), &data);
    return length > 0 ? std::string(data, static_cast<std::size_t>(length)) : std::string();
}

}  // namespace

std::optional<TestCertificate> makeTestCertificate(std::string& error) {
    Key key(EVP_EC_gen("P-256"));
    if (!key) {
        error = openSslError("key");
        return std::nullopt;
    }
    Certificate certificate(X509_new());
    Number serial(BN_new());
    // Version numbers count from zero: 2 means X.509 v3, which extensions need. Validity starts an
    // hour back, so a clock slightly behind still accepts the certificate.
    if (!certificate || !serial || X509_set_version(certificate.get(), 2) != 1 ||
        BN_rand(serial.get(), 63, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) != 1 ||
        !BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(certificate.get())) ||
        !X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600) ||
        !X509_gmtime_adj(X509_getm_notAfter(certificate.get()), kValidSeconds) ||
        X509_set_pubkey(certificate.get(), key.get()) != 1) {
        error = openSslError("certificate");
        return std::nullopt;
    }
    // This name belongs to the certificate and is edited in place. The issuer is set as a copy of
    // it, so the common name has to be added first.
    X509_NAME* name = X509_get_subject_name(certificate.get());
    if (X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("marketsim test certificate"), -1,
                                   -1, 0) != 1 ||
        X509_set_issuer_name(certificate.get(), name) != 1 ||
        // Its own authority: the one certificate a test trusts.
        !addExtension(certificate.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0") ||
        !addExtension(certificate.get(), NID_key_usage, "critical,digitalSignature,keyCertSign") ||
        !addExtension(certificate.get(), NID_ext_key_usage, "serverAuth") ||
        !addExtension(certificate.get(), NID_subject_key_identifier, "hash") ||
        !addExtension(certificate.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost") ||
        X509_sign(certificate.get(), key.get(), EVP_sha256()) <= 0) {
        error = openSslError("certificate");
        return std::nullopt;
    }

    TestCertificate made;
    made.certificatePem = pemOf([&](BIO* bio) { return PEM_write_bio_X509(bio, certificate.get()); });
    made.privateKeyPem = pemOf([&](BIO* bio) {
        // No cipher and no passphrase: the key's PEM text is unencrypted.
        return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
    if (made.certificatePem.empty() || made.privateKeyPem.empty()) {
        error = openSslError("PEM");
        return std::nullopt;
    }
    return made;
}

}  // namespace marketsim
