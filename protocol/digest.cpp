/*
 * Computes SHA-1, SHA-256 and SHA-512 over a sequence of parts, using one OpenSSL digest context
 * per call, and derives PBKDF2-HMAC-SHA-512 keys. Any library failure aborts the process instead
 * of returning a partial result.
 */
#include "protocol/digest.h"

#include <openssl/evp.h>

#include <cstdlib>

namespace protocol {
namespace {

template <std::size_t N>
std::array<unsigned char, N> Digest(const EVP_MD* md, std::initializer_list<std::string_view> parts) {
  std::array<unsigned char, N> digest{};
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  unsigned int length = 0;
  // Each step runs only while every earlier one succeeded, so one failing call skips the rest and
  // leads to the abort.
  bool ok = context != nullptr && EVP_DigestInit_ex(context, md, nullptr) == 1;
  for (std::string_view part : parts) {
    ok = ok && EVP_DigestUpdate(context, part.data(), part.size()) == 1;
  }
  // The written length must equal N, the array size fixed by the caller's digest type.
  ok = ok && EVP_DigestFinal_ex(context, digest.data(), &length) == 1 && length == N;
  EVP_MD_CTX_free(context);
  // Only a library that cannot run these digests at all fails here.
  if (!ok) std::abort();
  return digest;
}

}  // namespace

Sha1Digest Sha1(std::initializer_list<std::string_view> parts) {
  return Digest<20>(EVP_sha1(), parts);
}

Sha256Digest Sha256(std::initializer_list<std::string_view> parts) {
  return Digest<32>(EVP_sha256(), parts);
}

Sha512Digest Sha512(std::initializer_list<std::string_view> parts) {
  return Digest<64>(EVP_sha512(), parts);
}

void Pbkdf2Sha512(std::string_view password, std::string_view salt, std::uint32_t iterations,
                  unsigned char* key, std::size_t length) {
  // The lengths and the round count are passed as int, the type the OpenSSL call takes.
  const int ok = PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                                   reinterpret_cast<const unsigned char*>(salt.data()),
                                   static_cast<int>(salt.size()), static_cast<int>(iterations),
                                   EVP_sha512(), static_cast<int>(length), key);
  if (ok != 1) std::abort();
}

}  // namespace protocol
