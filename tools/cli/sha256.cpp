/*
 * Hashes a span of bytes with OpenSSL's EVP interface and spells the digest as two hexadecimal
 * digits per byte.
 */
#include "cli/sha256.hpp"

#include <openssl/evp.h>

#include "base/error.hpp"

namespace nook::cli {

std::string sha256Hex(std::span<const std::uint8_t> bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1)
    throw Error("sha-256 digest failed");
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: byte 0xaf becomes a, then f.
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

}  // namespace nook::cli
