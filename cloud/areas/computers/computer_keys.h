// Runner keys: "mrr_" and 43 base64url characters, shown once when issued and kept only as a
// SHA-256 hash, apart from the computer record (so never in the bootstrap or an event). One key
// per computer; issuing a new one replaces the old.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/area.h"

namespace murra::cloud {

struct KeyOwner {
  std::string workspaceId;
  std::string computerId;
};

std::vector<Migration> computerKeyMigrations();
bool wellFormedRunnerKey(const std::string& key);
// A new key for the computer, replacing any earlier one; answers the key itself.
std::string issueRunnerKey(Services& s, const std::string& workspaceId,
                           const std::string& computerId);
std::optional<KeyOwner> runnerKeyOwner(Services& s, const std::string& key);
void dropRunnerKey(Services& s, const std::string& workspaceId, const std::string& computerId);
// Computers with a key are known to have a runner; after a start they are offline until their
// runner reconnects. Seeded computers without a key keep their status.
void markKeyedComputersOffline(Services& s);

}  // namespace murra::cloud
