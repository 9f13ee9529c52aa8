// Wiping secrets from memory: passwords, what is derived from them and the
// packets that carry them, once they have gone out. The wiping is not
// optimised away.
#pragma once

#include <cstddef>
#include <string>

namespace protocol {

// Overwrites Length bytes at Bytes with zeros.
void Wipe(void* bytes, std::size_t length);

// Overwrites the whole storage of Text (its capacity, not only its length)
// and leaves it empty.
void Wipe(std::string& text);

}  // namespace protocol
