// Hashing and randomness for the cloud, all through libsodium.
#pragma once

#include <string>
#include <string_view>

namespace murra::cloud {

// Must run once before any other function here; false when libsodium cannot start.
bool initCrypto();

// SHA-256 of the bytes of `text`, as raw 32 bytes.
std::string sha256(std::string_view text);
// Base64 with the URL alphabet and no padding.
std::string base64Url(std::string_view bytes);
std::string hex(std::string_view bytes);
// The stored form of a secret (session token, invite code, sign-in code): hex SHA-256.
std::string secretHash(std::string_view secret);
// `byteCount` random bytes in base64url.
std::string randomToken(std::size_t byteCount);
// A short random identifier: prefix followed by 20 characters of [A-Za-z0-9_-].
std::string randomId(std::string_view prefix);
// `length` random characters drawn evenly from `alphabet`.
std::string randomFrom(std::string_view alphabet, std::size_t length);
bool constantTimeEqual(std::string_view a, std::string_view b);

}  // namespace murra::cloud
