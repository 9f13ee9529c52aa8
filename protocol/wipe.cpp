#include "protocol/wipe.h"

#include <openssl/crypto.h>

namespace protocol {

void Wipe(void* bytes, std::size_t length) {
  if (length > 0) OPENSSL_cleanse(bytes, length);
}

void Wipe(std::string& text) {
  // Within the capacity a resize keeps the storage; the bytes behind the
  // length may still hold an earlier, longer content.
  text.resize(text.capacity());
  Wipe(text.data(), text.size());
  text.clear();
}

}  // namespace protocol
