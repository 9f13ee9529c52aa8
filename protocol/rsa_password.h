// The password encrypted with the server's RSA public key, for methods that
// must send it over a connection in the clear (caching_sha2_password's full
// authentication without TLS). OpenSSL's libcrypto.
#pragma once

#include <string>
#include <string_view>

namespace protocol {

// The bytes of the PEM file at Path (a public key is small: a file of more
// than 64 KB is refused). False with Problem when it cannot be read.
bool ReadPublicKeyFile(const std::string& path, std::string& pem, std::string& problem);

// The password and a terminating zero, XOR the nonce (repeated as often as
// needed), encrypted with RSA-OAEP (SHA-1, the server's padding) under the
// public key in Pem ("BEGIN PUBLIC KEY"). False with Problem when Pem holds
// no RSA public key or the password is too long for the key.
bool EncryptPassword(std::string_view pem, const std::string& password, std::string_view nonce,
                     std::string& encrypted, std::string& problem);

}  // namespace protocol
