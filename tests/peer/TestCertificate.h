#pragma once

#include <filesystem>
#include <string>

// A self-signed certificate made on the spot, so TLS tests need no key in the repository.
namespace peer {

struct TestCertificate {
  std::filesystem::path certFile;  // PEM; also the CA file that trusts it
  std::filesystem::path keyFile;   // PEM, unencrypted
};

// `altNames` in OpenSSL's subjectAltName form, e.g. "IP:127.0.0.1,DNS:localhost".
// Writes cert.pem and key.pem into `dir`; throws std::runtime_error on failure.
TestCertificate makeSelfSignedCertificate(const std::filesystem::path& dir,
                                          const std::string& altNames = "IP:127.0.0.1,DNS:localhost");

}  // namespace peer
