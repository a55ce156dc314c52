// The workspace's model keys: sealed with libsodium's secretbox under a key file that only the
// program's user may read (0600), checked with the provider before they are stored, never
// logged and never sent back. The public part (provider, last4, models, baseUrl) is a "key"
// record that the bootstrap hands to every member.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "core/area.h"
#include "core/secret_box.h"
#include "models/model_settings.h"

namespace murra::cloud {

struct StoredKey {
  std::string secret;
  std::string baseUrl;  // custom only
};

std::optional<StoredKey> loadKey(Services& s, const KeyVault& vault, const std::string& workspaceId,
                                 const std::string& provider);

// Where a provider's API lives for a workspace: the settings' address, or the custom server.
std::string providerBaseUrl(const ModelSettings& settings, const std::string& provider,
                            const StoredKey& key);
// Headers that carry the key to the provider.
std::vector<std::string> authHeaders(const std::string& provider, const std::string& secret);

// A custom server address is https, or plain http on a loopback host, without credentials;
// answers the address without trailing slashes, or nullopt.
std::optional<std::string> checkedBaseUrl(const std::string& address);

}  // namespace murra::cloud
