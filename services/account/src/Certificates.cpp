/*
 * Makes a self-signed certificate authority, and server certificates signed by it, as pairs of PEM
 * text, and reads back when a certificate ends. Both makers take a new P-256 key, fill the fields
 * common to the two kinds through newCertificate, set the issuer, add their extensions and sign
 * last, since the signature covers everything set before it. An authority is handed back in as PEM
 * to issue from, so nothing is kept between calls. Any OpenSSL failure becomes a
 * std::runtime_error, and the owning pointers release what was made so far.
 */
#include "account/Certificates.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace bq::account {

namespace {

// One deleter for every OpenSSL type owned here; the overload is picked by the pointer's type. As
// the handles are unique_ptrs, a throw from fail() halfway through a certificate leaks nothing.
struct Free {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
    void operator()(X509* certificate) const { X509_free(certificate); }
    void operator()(BIO* bio) const { BIO_free(bio); }
    void operator()(X509_EXTENSION* extension) const { X509_EXTENSION_free(extension); }
    void operator()(BIGNUM* number) const { BN_free(number); }
};
using Key = std::unique_ptr<EVP_PKEY, Free>;
using Certificate = std::unique_ptr<X509, Free>;
using Bio = std::unique_ptr<BIO, Free>;

// Throws with the oldest entry of this thread's OpenSSL error queue, which is usually the root
// cause. The rest of the queue is dropped, so that a later failure does not report a leftover
// reason.
[[noreturn]] void fail(const std::string& what) {
    unsigned long code = ERR_get_error();
    char reason[256] = "unknown reason";
    if (code) ERR_error_string_n(code, reason, sizeof reason);
    ERR_clear_error();
    throw std::runtime_error("certificate: " + what + ": " + reason);
}

// OpenSSL reports failure as 0 or a negative number. Success isn't always 1: X509_sign returns the
// signature's length, so the test must not be for equality with 1.
void check(int result, const char* what) {
    if (result <= 0) fail(what);
}

Key newKey() {
    Key key(EVP_EC_gen("P-256"));
    if (!key) fail("cannot make a key");
    return key;
}

// The null cipher and passphrase leave the PEM unencrypted: whoever holds the returned text holds
// the key.
std::string keyPem(EVP_PKEY* key) {
    Bio bio(BIO_new(BIO_s_mem()));
    if (!bio) fail("out of memory");
    check(PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr), "cannot write the key");
    char* data = nullptr;
    // `data` points into the BIO's own buffer, which has no terminating NUL and goes away with
    // `bio`; hence the copy by size.
    long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<size_t>(size));
}

std::string certificatePem(X509* certificate) {
    Bio bio(BIO_new(BIO_s_mem()));
    if (!bio) fail("out of memory");
    check(PEM_write_bio_X509(bio.get(), certificate), "cannot write the certificate");
    char* data = nullptr;
    long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<size_t>(size));
}

Key readKey(const std::string& pem) {
    // The BIO reads straight from `pem` without copying it, so the text must outlive the BIO.
    Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    Key key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!key) fail("cannot read the authority's key");
    return key;
}

// Takes the first certificate in the text; later ones in a chain are ignored.
Certificate readCertificate(const std::string& pem) {
    Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    Certificate certificate(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!certificate) fail("cannot read the certificate");
    return certificate;
}

// `value` is in OpenSSL's configuration syntax, where a leading "critical," sets the critical
// flag. X509_add_ext stores a copy, so the extension made here is still freed here; -1 appends it.
void addExtension(X509* certificate, X509V3_CTX& context, int nid, const std::string& value) {
    std::unique_ptr<X509_EXTENSION, Free> extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str()));
    if (!extension) fail("cannot make the extension " + value);
    check(X509_add_ext(certificate, extension.get(), -1), "cannot add an extension");
}

// A certificate with a random serial, the subject name and validity set; not yet signed.
Certificate newCertificate(EVP_PKEY* key, const std::string& commonName, std::int64_t notBefore,
                           std::int64_t notAfter) {
    Certificate certificate(X509_new());
    if (!certificate) fail("out of memory");
    // The field counts from zero: 2 means X.509 version 3, the version that allows extensions.
    check(X509_set_version(certificate.get(), 2), "cannot set the version");
    unsigned char serial[16];
    check(RAND_bytes(serial, sizeof serial), "no random serial");
    // The top bit is the sign in the encoded integer. A first byte of 0xF3 becomes 0x73, which
    // keeps the serial within 16 bytes.
    serial[0] &= 0x7f; // positive
    std::unique_ptr<BIGNUM, Free> number(BN_bin2bn(serial, sizeof serial, nullptr));
    if (!number || !BN_to_ASN1_INTEGER(number.get(), X509_get_serialNumber(certificate.get()))) fail("no serial");
    if (!ASN1_TIME_set(X509_getm_notBefore(certificate.get()), static_cast<time_t>(notBefore)) ||
        !ASN1_TIME_set(X509_getm_notAfter(certificate.get()), static_cast<time_t>(notAfter))) {
        fail("cannot set the validity");
    }
    // The certificate takes its own hold on the public key, so the caller keeps ownership of
    // `key`. It must be set before the subject key identifier is added, which is a hash of it.
    check(X509_set_pubkey(certificate.get(), key), "cannot set the public key");
    // This name belongs to the certificate and is edited in place; it must not be freed.
    X509_NAME* name = X509_get_subject_name(certificate.get());
    check(X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("Bramblequox"), -1,
                                     -1, 0),
          "cannot set the organisation");
    check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                     reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0),
          "cannot set the common name");
    return certificate;
}

bool isIpAddress(const std::string& host) {
    ASN1_OCTET_STRING* address = a2i_IPADDRESS(host.c_str());
    if (!address) {
        // Failing to parse is the normal case for a host name; left in the queue, the error would
        // be reported by a later, unrelated fail().
        ERR_clear_error();
        return false;
    }
    ASN1_OCTET_STRING_free(address);
    return true;
}

} // namespace

PemPair makeCertificateAuthority(const std::string& commonName, std::int64_t notBefore, std::int64_t notAfter) {
    Key key = newKey();
    Certificate certificate = newCertificate(key.get(), commonName, notBefore, notAfter);
    // Issuer and subject are the same name, which together with signing by its own key makes the
    // certificate self-signed.
    check(X509_set_issuer_name(certificate.get(), X509_get_subject_name(certificate.get())), "cannot set the issuer");
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate.get(), certificate.get(), nullptr, nullptr, 0);
    // With a path length of 0 the authority can sign server certificates but no further authority
    // below it.
    addExtension(certificate.get(), context, NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
    addExtension(certificate.get(), context, NID_key_usage, "critical,keyCertSign,cRLSign");
    // Needed by issueServerCertificate, whose authority key identifier is copied from this one.
    addExtension(certificate.get(), context, NID_subject_key_identifier, "hash");
    check(X509_sign(certificate.get(), key.get(), EVP_sha256()), "cannot sign the authority");
    return {certificatePem(certificate.get()), keyPem(key.get())};
}

// The new pair holds the server's own key; the authority's key is used only to sign. The first
// host also becomes the common name, which OpenSSL limits to 64 characters.
PemPair issueServerCertificate(const PemPair& authority, const std::vector<std::string>& hosts,
                               std::int64_t notBefore, std::int64_t notAfter) {
    if (hosts.empty()) throw std::runtime_error("certificate: a server certificate needs a host name");
    Key authorityKey = readKey(authority.privateKey);
    Certificate authorityCertificate = readCertificate(authority.certificate);
    Key key = newKey();
    Certificate certificate = newCertificate(key.get(), hosts.front(), notBefore, notAfter);
    check(X509_set_issuer_name(certificate.get(), X509_get_subject_name(authorityCertificate.get())),
          "cannot set the issuer");
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Issuer first, then subject: the "hash" identifier is taken from the new certificate and
    // "keyid" from the authority's.
    X509V3_set_ctx(&context, authorityCertificate.get(), certificate.get(), nullptr, nullptr, 0);
    std::string names;
    for (const auto& host : hosts) {
        if (!names.empty()) names += ",";
        names += (isIpAddress(host) ? "IP:" : "DNS:") + host;
    }
    addExtension(certificate.get(), context, NID_basic_constraints, "critical,CA:FALSE");
    addExtension(certificate.get(), context, NID_key_usage, "critical,digitalSignature");
    addExtension(certificate.get(), context, NID_ext_key_usage, "serverAuth");
    addExtension(certificate.get(), context, NID_subject_alt_name, names);
    addExtension(certificate.get(), context, NID_subject_key_identifier, "hash");
    // "always" makes this fail when the authority has no subject key identifier, instead of
    // leaving the link out.
    addExtension(certificate.get(), context, NID_authority_key_identifier, "keyid:always");
    check(X509_sign(certificate.get(), authorityKey.get(), EVP_sha256()), "cannot sign the server certificate");
    return {certificatePem(certificate.get()), keyPem(key.get())};
}

std::int64_t certificateNotAfter(const std::string& pem) {
    Certificate certificate = readCertificate(pem);
    struct tm when {};
    if (!ASN1_TIME_to_tm(X509_get0_notAfter(certificate.get()), &when)) fail("cannot read the validity");
    // Certificate times are UTC, so timegm is needed; mktime would shift the result by the local
    // time zone.
    return static_cast<std::int64_t>(timegm(&when));
}

} // namespace bq::account
