// The vault: credentials that bots use in commands. The public entry (name, note, ask, allowed
// bots, creator, last use) is a "vault" record; the value is sealed in its own table with the
// cloud's secret box and leaves the cloud only into a command's environment. Command output is
// blacked out with the workspace's values (vaultSecrets + SecretMask).
#pragma once

#include <string>
#include <vector>

#include "core/area.h"
#include "core/secret_mask.h"

namespace murra::cloud {

inline constexpr std::size_t kVaultLimit = 100;

// "" for a usable name, else "invalid_name" or "reserved_name".
std::string vaultNameProblem(const std::string& name);
// "" for a usable value, else "invalid_value": 4 to 8000 characters, valid UTF-8, no NUL.
std::string vaultValueProblem(const std::string& value);

// Seals `value` for the entry (insert or replace); inside the caller's transaction if any.
void storeVaultValue(Services& s, const std::string& workspaceId, const std::string& entryId,
                     const std::string& value);
// The workspace's names and values, for masking output.
std::vector<MaskedSecret> vaultSecrets(Services& s, const std::string& workspaceId);
// Drops a deleted bot from every entry's botIds (inside the caller's transaction); true when
// an entry changed, then the caller sends "vault.changed".
bool removeBotFromVault(Services& s, const std::string& workspaceId, const std::string& botId);

}  // namespace murra::cloud
