#include "protocol/digest.h"

#include <openssl/evp.h>

#include <cstdlib>

namespace protocol {

Sha1Digest Sha1(std::initializer_list<std::string_view> parts) {
  Sha1Digest digest{};
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  unsigned int length = 0;
  bool ok = context != nullptr && EVP_DigestInit_ex(context, EVP_sha1(), nullptr) == 1;
  for (std::string_view part : parts) {
    ok = ok && EVP_DigestUpdate(context, part.data(), part.size()) == 1;
  }
  ok = ok && EVP_DigestFinal_ex(context, digest.data(), &length) == 1 && length == digest.size();
  EVP_MD_CTX_free(context);
  // Only a library that cannot run SHA-1 at all fails here.
  if (!ok) std::abort();
  return digest;
}

}  // namespace protocol
