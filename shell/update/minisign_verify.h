// Detached signatures in the minisign format, checked with libsodium.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "outcome.h"

namespace murra::update {

struct SigningKey {
  std::array<unsigned char, 8> key_id{};
  std::array<unsigned char, 32> public_key{};
};

// The configured setting: base64 of the two-line public-key text (an untrusted comment line,
// then the base64 key line). The bare key line alone is accepted too.
Outcome<SigningKey> read_signing_key(std::string_view setting);

// Checks `signature` (base64 of a .minisig file) over `data`: the key id must be the
// configured key's, the signature must verify (legacy "Ed" over the bytes, prehashed "ED"
// over their BLAKE2b-512 digest), and the global signature over the signature and the trusted
// comment must verify. Empty on success, otherwise the reason.
Problem verify_signature(const SigningKey& key, std::string_view signature, std::string_view data);

}  // namespace murra::update
