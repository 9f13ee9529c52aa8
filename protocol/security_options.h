// How a connection protects what it sends: whether it encrypts with TLS and
// how it checks the server, the client certificate it shows, and where the
// server's RSA public key comes from for methods that encrypt the password
// themselves (caching_sha2_password without TLS).
#pragma once

#include <cstdint>
#include <string>

namespace protocol {

enum class TlsMode : std::uint8_t {
  Disabled,        // never TLS
  Preferred,       // TLS when the server offers it, else in the clear
  Required,        // TLS or no connection; the certificate is not checked
  VerifyCa,        // TLS with a certificate signed by a trusted CA
  VerifyIdentity,  // VerifyCa, and the certificate names the host connected to
};

struct SecurityOptions {
  TlsMode Tls = TlsMode::Preferred;
  // PEM file of the CAs trusted by VerifyCa and VerifyIdentity; empty: the
  // system's CA store.
  std::string TlsCa;
  // PEM files of the client's certificate (with its chain) and its private
  // key (unencrypted); empty: none. An empty TlsKey takes the key from
  // TlsCert's file.
  std::string TlsCert;
  std::string TlsKey;
  // PEM file of the server's RSA public key; empty: none.
  std::string ServerKeyFile;
  // Ask the server for its public key when a method needs it and no file is
  // given. (A key fetched over a connection in the clear may come from
  // anyone in between.)
  bool RequestServerKey = false;
};

// The modes that refuse a TCP connection without TLS. (The Unix socket meets
// every mode without TLS: what travels there cannot be read or changed by
// anyone else.)
inline bool RequiresTls(TlsMode mode) {
  return mode == TlsMode::Required || mode == TlsMode::VerifyCa || mode == TlsMode::VerifyIdentity;
}

}  // namespace protocol
