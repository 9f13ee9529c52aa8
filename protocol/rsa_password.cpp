/*
 * Reads the server's RSA public key from a PEM file and encrypts a password under such a key with
 * OpenSSL's EVP calls. ReadPublicKeyFile fills the PEM text that EncryptPassword parses. Both
 * report failure as false with a text in Problem and leave Pem or Encrypted for the caller to use
 * only on success.
 */
#include "protocol/rsa_password.h"

#include "platform/process.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <cerrno>
#include <climits>
#include <cstdio>

namespace protocol {
namespace {

constexpr std::size_t kMaxKeyFileBytes = 65536;

}  // namespace

bool ReadPublicKeyFile(const std::string& path, std::string& pem, std::string& problem) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    problem = platform::SystemMessage(errno);
    return false;
  }
  pem.clear();
  char buffer[4096];
  std::size_t got;
  // The size test follows each read, so at most one 4096-byte chunk past the 65536-byte cap is
  // kept before the loop stops and the check below refuses the file.
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0 && pem.size() <= kMaxKeyFileBytes) {
    pem.append(buffer, got);
  }
  const bool failed = std::ferror(file) != 0;
  // Taken before fclose, which may change errno.
  const int error = errno;
  std::fclose(file);
  if (failed) {
    problem = platform::SystemMessage(error);
    return false;
  }
  if (pem.size() > kMaxKeyFileBytes) {
    problem = "too large for a public key";
    return false;
  }
  return true;
}

bool EncryptPassword(std::string_view pem, const std::string& password, std::string_view nonce,
                     std::string& encrypted, std::string& problem) {
  // An empty nonce would make the modulo below divide by zero, and BIO_new_mem_buf takes its
  // length as an int.
  if (nonce.empty() || pem.size() > INT_MAX) {
    problem = "no RSA public key in PEM form";
    return false;
  }
  BIO* source = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  EVP_PKEY* key = source != nullptr ? PEM_read_bio_PUBKEY(source, nullptr, nullptr, nullptr) : nullptr;
  BIO_free(source);
  if (key == nullptr || EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA) {
    EVP_PKEY_free(key);
    problem = "no RSA public key in PEM form";
    return false;
  }

  // Size plus one takes the terminating zero along: a 5-byte password masks 6 bytes, byte i with
  // nonce byte i modulo the nonce's length.
  std::string plain(password.c_str(), password.size() + 1);
  for (std::size_t i = 0; i < plain.size(); ++i) plain[i] ^= nonce[i % nonce.size()];

  EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(key, nullptr);
  std::size_t length = 0;
  // The first encrypt call, with no output buffer, only reports the output size into Length.
  bool ok = context != nullptr && EVP_PKEY_encrypt_init(context) == 1 &&
            EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_OAEP_PADDING) == 1 &&
            EVP_PKEY_encrypt(context, nullptr, &length,
                             reinterpret_cast<const unsigned char*>(plain.data()), plain.size()) == 1;
  if (ok) {
    encrypted.assign(length, '\0');
    ok = EVP_PKEY_encrypt(context, reinterpret_cast<unsigned char*>(encrypted.data()), &length,
                          reinterpret_cast<const unsigned char*>(plain.data()), plain.size()) == 1;
    // The second call stores the real size; a failed call leaves Encrypted empty.
    encrypted.resize(ok ? length : 0);
  }
  // Wipes the masked password before the string releases its memory.
  OPENSSL_cleanse(plain.data(), plain.size());
  EVP_PKEY_CTX_free(context);
  EVP_PKEY_free(key);
  if (!ok) problem = "the password is too long for the server's RSA key";
  return ok;
}

}  // namespace protocol
