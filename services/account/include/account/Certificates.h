#pragma once
// Certificates made with OpenSSL's library: the service's private certificate authority and
// the server certificate it signs. Keys are EC P-256 (quick to make, so a first start stays
// fast). Every function throws std::runtime_error with OpenSSL's reason when it fails.

#include <cstdint>
#include <string>
#include <vector>

namespace bq::account {

struct PemPair {
    std::string certificate; // PEM
    std::string privateKey;  // PEM, unencrypted: store it readable by its owner only
};

// A self-signed authority named `commonName`, valid between the two times (seconds since the epoch).
PemPair makeCertificateAuthority(const std::string& commonName, std::int64_t notBefore, std::int64_t notAfter);

// A TLS server certificate for `hosts` (DNS names and IPv4/IPv6 literals, the first also the
// common name), signed by `authority`.
PemPair issueServerCertificate(const PemPair& authority, const std::vector<std::string>& hosts,
                               std::int64_t notBefore, std::int64_t notAfter);

// The end of the certificate's validity (seconds since the epoch); throws when it is not PEM.
std::int64_t certificateNotAfter(const std::string& certificatePem);

} // namespace bq::account
