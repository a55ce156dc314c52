/*
 * Keeps runner keys as hashes in their own table, one row per workspace and computer.
 * issueRunnerKey makes a key and upserts its hash. runnerKeyOwner maps a presented key back to its
 * workspace and computer, and dropRunnerKey deletes the row. markKeyedComputersOffline sets every
 * computer that has a row to offline.
 */
#include "areas/computers/computer_keys.h"

#include <regex>

#include "core/crypto.h"

namespace murra::cloud {

namespace {
constexpr const char* kKeyPrefix = "mrr_";
}

std::vector<Migration> computerKeyMigrations() {
  return {{"computer_keys", 1, R"SQL(
CREATE TABLE computer_keys (
  workspace_id TEXT NOT NULL,
  computer_id TEXT NOT NULL,
  key_hash TEXT NOT NULL UNIQUE,
  issued_at INTEGER NOT NULL,
  PRIMARY KEY (workspace_id, computer_id)
);
)SQL"}};
}

bool wellFormedRunnerKey(const std::string& key) {
  // The format is checked before any hashing or lookup, so malformed keys never reach the
  // database.
  static const std::regex kForm("mrr_[A-Za-z0-9_-]{43}");
  return std::regex_match(key, kForm);
}

std::string issueRunnerKey(Services& s, const std::string& workspaceId,
                           const std::string& computerId) {
  // 32 random bytes give exactly 43 base64url characters.
  std::string key = kKeyPrefix + randomToken(32);
  // When the primary key conflicts, the row's hash and time are overwritten, so the earlier key
  // stops matching at once.
  s.db->execute(
      "INSERT INTO computer_keys (workspace_id, computer_id, key_hash, issued_at)"
      " VALUES (?, ?, ?, ?) ON CONFLICT (workspace_id, computer_id) DO UPDATE SET"
      " key_hash = excluded.key_hash, issued_at = excluded.issued_at",
      {workspaceId, computerId, secretHash(key), s.now()});
  return key;
}

std::optional<KeyOwner> runnerKeyOwner(Services& s, const std::string& key) {
  if (!wellFormedRunnerKey(key)) return std::nullopt;
  // key_hash is UNIQUE, so a key maps to at most one computer.
  auto row = s.db->queryOne(
      "SELECT workspace_id, computer_id FROM computer_keys WHERE key_hash = ?", {secretHash(key)});
  if (!row) return std::nullopt;
  return KeyOwner{row->text(0), row->text(1)};
}

void dropRunnerKey(Services& s, const std::string& workspaceId, const std::string& computerId) {
  s.db->execute("DELETE FROM computer_keys WHERE workspace_id = ? AND computer_id = ?",
                {workspaceId, computerId});
}

void markKeyedComputersOffline(Services& s) {
  // Only the status inside the record's JSON body changes; computers without a key row keep their
  // stored status.
  s.db->execute(
      "UPDATE records SET body = json_set(body, '$.status', 'offline') WHERE kind = 'computer'"
      " AND EXISTS (SELECT 1 FROM computer_keys k WHERE k.workspace_id = records.workspace_id"
      " AND k.computer_id = records.id)");
}

}  // namespace murra::cloud
