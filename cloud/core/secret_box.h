// The cloud's one secret box: every secret it keeps (model keys, vault values) is sealed with
// libsodium's secretbox under a key file that only the program's user may read (0600).
#pragma once

#include <array>
#include <optional>
#include <string>

namespace murra::cloud {

struct Services;

class KeyVault {
 public:
  // Reads or creates `path` (0600). Throws when the file cannot be read or made.
  explicit KeyVault(const std::string& path);
  std::string seal(const std::string& secret) const;  // nonce + box, base64url
  std::optional<std::string> open(const std::string& sealed) const;

 private:
  std::array<unsigned char, 32> key_{};
};

// The box of these services, over the key file in the data folder (made on first use).
const KeyVault& keyVault(Services& s);

}  // namespace murra::cloud
