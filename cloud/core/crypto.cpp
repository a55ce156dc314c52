/*
 * Thin wrappers over libsodium that build on one another: secretHash is hex of sha256, and
 * randomToken is base64Url of random bytes. initCrypto must succeed before any of them runs.
 */
#include "core/crypto.h"

#include <sodium.h>

#include <array>

namespace murra::cloud {

// sodium_init answers 0 when it starts, 1 when it has already started and -1 on failure, so
// repeated calls still count as success.
bool initCrypto() { return sodium_init() >= 0; }

std::string sha256(std::string_view text) {
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(text.data()),
                     text.size());
  return std::string(reinterpret_cast<const char*>(digest.data()), digest.size());
}

std::string base64Url(std::string_view bytes) {
  const std::size_t capacity =
      sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  std::string out(capacity, '\0');
  sodium_bin2base64(out.data(), capacity, reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  // The encoded length counts a terminating NUL, and cutting at the first NUL leaves only the
  // text: 32 bytes give 43 characters.
  out.resize(std::char_traits<char>::length(out.c_str()));
  return out;
}

std::string hex(std::string_view bytes) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    // The high nibble comes first, so the byte 0x3F becomes "3f".
    out.push_back(kHexDigits[c >> 4]);
    out.push_back(kHexDigits[c & 15]);
  }
  return out;
}

std::string secretHash(std::string_view secret) { return hex(sha256(secret)); }

std::string randomToken(std::size_t byteCount) {
  std::string bytes(byteCount, '\0');
  randombytes_buf(bytes.data(), bytes.size());
  return base64Url(bytes);
}

std::string randomFrom(std::string_view alphabet, std::size_t length) {
  std::string out;
  out.reserve(length);
  for (std::size_t i = 0; i < length; ++i) {
    // randombytes_uniform draws below the alphabet size without modulo bias, so every character is
    // equally likely.
    out.push_back(alphabet[randombytes_uniform(static_cast<uint32_t>(alphabet.size()))]);
  }
  return out;
}

std::string randomId(std::string_view prefix) {
  static constexpr std::string_view kIdAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  return std::string(prefix) + randomFrom(kIdAlphabet, 20);
}

bool constantTimeEqual(std::string_view a, std::string_view b) {
  // Lengths are compared first and in the open; only texts of equal length reach sodium_memcmp,
  // whose time does not depend on where they differ.
  if (a.size() != b.size()) return false;
  return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace murra::cloud
