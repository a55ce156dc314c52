// Detached signatures in the minisign format, checked with libsodium.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "../common/result.h"

namespace murra::update {

struct SigningKey {
  std::array<unsigned char, 8> keyId{};
  std::array<unsigned char, 32> publicKey{};
};

// The configured setting: base64 of the two-line public-key text (an untrusted comment line,
// then the base64 key line). The bare key line alone is accepted too.
Result<SigningKey, std::string> readSigningKey(std::string_view setting);

// Checks `signature` (base64 of a .minisig file) over `data`: the key id must be the
// configured key's, the signature must verify (legacy "Ed" over the bytes, prehashed "ED"
// over their BLAKE2b-512 digest), and the global signature over the signature and the trusted
// comment must verify. Answers the verified trusted comment, otherwise the reason.
Result<std::string, std::string> verifySignature(const SigningKey& key, std::string_view signature,
                                                 std::string_view data);

// The version the release step wrote into a trusted comment as the field `version:X`
// (fields are separated by spaces or tabs), or nothing when there is none.
std::optional<std::string> signedVersion(std::string_view trustedComment);

}  // namespace murra::update
