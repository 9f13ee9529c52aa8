#include "protocol/auth_method.h"

#include <cstring>

namespace protocol {
namespace {

// Every method the client has.
const AuthMethod* const kMethods[] = {
    &kNativePassword,
    &kOldPassword,
};

}  // namespace

const AuthMethod* FindAuthMethod(const unsigned char* name, std::size_t length) {
  for (const AuthMethod* method : kMethods) {
    if (std::strlen(method->Name) == length && std::memcmp(method->Name, name, length) == 0) {
      return method;
    }
  }
  return nullptr;
}

}  // namespace protocol
