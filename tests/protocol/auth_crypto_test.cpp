// The cryptography under the authentication methods, against values
// computed apart from this code: SHA-256/512 and PBKDF2 (published vectors
// and Python's hashlib), Ed25519 against libsodium's own signing and
// MariaDB's documented ed25519 key of the password "secret", RSA-OAEP
// against a private key made here.
#include "protocol/digest.h"
#include "protocol/ed25519.h"
#include "protocol/rsa_password.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <sodium.h>

#include <string>

namespace protocol {
namespace {

// Writes the high nibble first, in lower case: the byte 0xAB becomes "ab".
std::string Hex(const unsigned char* bytes, std::size_t length) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < length; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

// Lets the fixed-size digests, keys and signatures be compared as text without passing their
// length.
template <std::size_t N>
std::string Hex(const std::array<unsigned char, N>& bytes) {
  return Hex(bytes.data(), N);
}

TEST(AuthCrypto, DigestsAndKeyDerivation) {
  // The pieces are hashed as one text, so "ab" and "c" must give the published digest of "abc".
  EXPECT_EQ(Hex(Sha256({"ab", "c"})),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Hex(Sha512({"abc"})),
            "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
            "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f");
  unsigned char key[64];
  // One iteration and 64 bytes of output, exactly one SHA-512 block.
  Pbkdf2Sha512("password", "salt", 1, key, sizeof key);
  EXPECT_EQ(Hex(key, sizeof key),
            "867f70cf1ade02cff3752599a3a53dc4af34c7a669815ae5d513554e1c8cf252"
            "c02d470a285a0501bad999bfe943c08f050235d7d68b1da55e63f73b60a57fce");
  Pbkdf2Sha512("password", "salt", 2, key, sizeof key);
  // A second iteration must change the key; only its first 8 bytes are compared.
  EXPECT_EQ(Hex(key, 8), "e1d9c16aa681708a");
}

TEST(AuthCrypto, Ed25519FromASeedIsLibsodiumsEd25519) {
  // sodium_init returns 0, or 1 when already initialised, and -1 on failure.
  ASSERT_GE(sodium_init(), 0);
  // An empty message, a short one and 64 bytes.
  for (const std::string& message : {std::string(), std::string("the nonce"), std::string(64, '\x7f')}) {
    unsigned char seed[crypto_sign_SEEDBYTES];
    // A fresh random seed each time: Ed25519 signing is deterministic, so the same seed and
    // message must give the same bytes as libsodium.
    randombytes_buf(seed, sizeof seed);
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    ASSERT_EQ(crypto_sign_seed_keypair(publicKey, secretKey, seed), 0);
    unsigned char expected[crypto_sign_BYTES];
    crypto_sign_detached(expected, nullptr, reinterpret_cast<const unsigned char*>(message.data()),
                         message.size(), secretKey);

    Ed25519Signature signature;
    Ed25519PublicKey key;
    // Here Ed25519Sign gets exactly a seed's length of bytes; the password test below passes it a
    // short text.
    ASSERT_TRUE(Ed25519Sign(std::string_view(reinterpret_cast<const char*>(seed), sizeof seed),
                            message, signature, &key));
    EXPECT_EQ(Hex(key), Hex(publicKey, sizeof publicKey));
    EXPECT_EQ(Hex(signature), Hex(expected, sizeof expected));
  }
}

// MariaDB's documentation: ed25519_password("secret") is
// ZIgUREUg5PVgQ6LskhXmO+eZLS0nC8be6HPjYWR4YJY, the public key of the key
// expanded from the password itself. A signature under it verifies.
TEST(AuthCrypto, Ed25519FromAPasswordIsMariaDbsKey) {
  ASSERT_GE(sodium_init(), 0);
  const std::string nonce(32, 'n');
  Ed25519Signature signature;
  Ed25519PublicKey key;
  ASSERT_TRUE(Ed25519Sign("secret", nonce, signature, &key));
  EXPECT_EQ(Hex(key), "648814444520e4f56043a2ec9215e63be7992d2d270bc6dee873e36164786096");
  // libsodium returns 0 only when the signature verifies under that public key.
  EXPECT_EQ(crypto_sign_verify_detached(signature.data(),
                                        reinterpret_cast<const unsigned char*>(nonce.data()),
                                        nonce.size(), key.data()),
            0);
  // Another nonce, another signature; another password, another key.
  Ed25519Signature other;
  // The key output may be left out.
  ASSERT_TRUE(Ed25519Sign("secret", std::string(32, 'm'), other));
  EXPECT_NE(Hex(other), Hex(signature));
  Ed25519PublicKey otherKey;
  // A password differing only in case must give a different key.
  ASSERT_TRUE(Ed25519Sign("Secret", nonce, other, &otherKey));
  EXPECT_NE(Hex(otherKey), Hex(key));
}

// A key pair made here: what EncryptPassword sends decrypts, with the
// server's padding, to the password and its zero XOR the nonce.
TEST(AuthCrypto, ThePasswordEncryptedForTheServer) {
  // A 2048-bit key, so every ciphertext is 256 bytes.
  EVP_PKEY* pair = EVP_RSA_gen(2048);
  ASSERT_NE(pair, nullptr);
  BIO* out = BIO_new(BIO_s_mem());
  ASSERT_EQ(PEM_write_bio_PUBKEY(out, pair), 1);
  char* data = nullptr;
  // The PEM text lies in the BIO's memory, so it is copied before BIO_free releases it.
  const long length = BIO_get_mem_data(out, &data);
  const std::string pem(data, static_cast<std::size_t>(length));
  BIO_free(out);

  const std::string nonce = "ABCDefghijklMNOPqrst";
  // The middle password is longer than the 20-byte nonce, so the nonce repeats over it; the last
  // is 200 bytes.
  for (const std::string& password : {std::string(), std::string("S3cret, longer than the nonce"),
                                     std::string(200, 'x')}) {
    SCOPED_TRACE(password.size());
    std::string encrypted, problem;
    ASSERT_TRUE(EncryptPassword(pem, password, nonce, encrypted, problem)) << problem;
    EXPECT_EQ(encrypted.size(), 256u);

    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(pair, nullptr);
    ASSERT_EQ(EVP_PKEY_decrypt_init(context), 1);
    // OpenSSL's OAEP padding uses SHA-1 unless told otherwise, which leaves room for at most 256 -
    // 42 = 214 bytes.
    ASSERT_EQ(EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_OAEP_PADDING), 1);
    std::string plain(256, '\0');
    std::size_t plainLength = plain.size();
    ASSERT_EQ(EVP_PKEY_decrypt(context, reinterpret_cast<unsigned char*>(plain.data()), &plainLength,
                               reinterpret_cast<const unsigned char*>(encrypted.data()),
                               encrypted.size()),
              1);
    EVP_PKEY_CTX_free(context);
    plain.resize(plainLength);
    // Undoes the XOR: byte i was mixed with nonce[i % 20].
    for (std::size_t i = 0; i < plain.size(); ++i) plain[i] ^= nonce[i % nonce.size()];
    EXPECT_EQ(plain, password + '\0');
  }

  std::string encrypted, problem;
  // 255 bytes plus the terminating zero are 256, beyond the 214 OAEP allows; 200 + 1 = 201 above
  // fitted.
  EXPECT_FALSE(EncryptPassword(pem, std::string(255, 'x'), nonce, encrypted, problem));
  EXPECT_EQ(problem, "the password is too long for the server's RSA key");
  // An empty text, the PEM frame around a body that is no key, half of a real key, and two bytes
  // that are not text.
  for (const std::string& notAKey :
       {std::string(), std::string("-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n"),
        pem.substr(0, pem.size() / 2), std::string("\0\xff", 2)}) {
    EXPECT_FALSE(EncryptPassword(notAKey, "pw", nonce, encrypted, problem));
    EXPECT_EQ(problem, "no RSA public key in PEM form");
  }
  EVP_PKEY_free(pair);
}

TEST(AuthCrypto, TheKeyFile) {
  std::string pem, problem;
  // The problems are the system's own error texts for a missing path and a directory.
  EXPECT_FALSE(ReadPublicKeyFile("/nonexistent/key.pem", pem, problem));
  EXPECT_EQ(problem, "No such file or directory");
  EXPECT_FALSE(ReadPublicKeyFile("/", pem, problem));
  EXPECT_EQ(problem, "Is a directory");
}

}  // namespace
}  // namespace protocol
