/*
 * Rules and storage for vault entries below the HTTP layer: name and value checks, sealing a value
 * into vault_values under the entry's id, opening a workspace's values for masking, and dropping a
 * bot id from entries. Public entries come from the "vault" records and sealed values from the
 * table, joined by entry id.
 */
#include "areas/vault/vault.h"

#include <array>
#include <regex>
#include <string_view>

#include "areas/records/records.h"
#include "core/secret_box.h"
#include "core/strict_text.h"
#include "core/text.h"

namespace murra::cloud {

std::string vaultNameProblem(const std::string& name) {
  // An upper-case letter, then 1 to 63 upper-case letters, digits or '_', so 2 to 64 characters:
  // "A" and "_TOKEN" fail, "A1" passes.
  static const std::regex kRule("^[A-Z][A-Z0-9_]{1,63}$");
  if (!std::regex_match(name, kRule)) return "invalid_name";
  // Names the computer needs for itself.
  static constexpr std::array<std::string_view, 21> kReserved = {
      "PATH",          "HOME",
      "USER",          "LOGNAME",
      "SHELL",         "PWD",
      "OLDPWD",        "LANG",
      "TERM",          "CI",
      "TMPDIR",        "HOSTNAME",
      "NODE_OPTIONS",  "NPM_CONFIG_PREFIX",
      "LD_PRELOAD",    "LD_LIBRARY_PATH",
      "BASH_ENV",      "ENV",
      "IFS",           "PS4",
      "PROMPT_COMMAND"};
  for (auto reserved : kReserved) {
    if (name == reserved) return "reserved_name";
  }
  // rfind from position 0 is a prefix test, so "MURRA_" itself is reserved but "MURRAY" is not.
  if (name.rfind("MURRA_", 0) == 0) return "reserved_name";
  return "";
}

std::string vaultValueProblem(const std::string& value) {
  // An environment variable cannot carry a NUL byte, so such a value could never be used.
  if (!validUtf8(value) || value.find('\0') != std::string::npos) return "invalid_value";
  long length = utf8Length(value);
  // Counts characters, not bytes: "äöü" is 6 bytes but 3 characters and fails.
  if (length < 4 || length > 8000) return "invalid_value";
  return "";
}

void storeVaultValue(Services& s, const std::string& workspaceId, const std::string& entryId,
                     const std::string& value) {
  // An upsert on (workspace_id, entry_id): a second call for the same entry replaces the sealed
  // value and set_at.
  s.db->execute(
      "INSERT INTO vault_values (workspace_id, entry_id, sealed, set_at) VALUES (?, ?, ?, ?)"
      " ON CONFLICT (workspace_id, entry_id) DO UPDATE SET sealed = excluded.sealed,"
      " set_at = excluded.set_at",
      {workspaceId, entryId, keyVault(s).seal(value), s.now()});
}

std::vector<MaskedSecret> vaultSecrets(Services& s, const std::string& workspaceId) {
  std::vector<MaskedSecret> secrets;
  const KeyVault& box = keyVault(s);
  for (const Json& entry : listRecords(s, workspaceId, "vault")) {
    std::string id = entry.value("id", "");
    auto row =
        s.db->queryOne("SELECT sealed FROM vault_values WHERE workspace_id = ? AND entry_id = ?",
                       {workspaceId, id});
    // An entry without a stored row, or whose sealed text does not open, is left out of the
    // masking list.
    if (!row) continue;
    if (auto value = box.open(row->text(0))) {
      secrets.push_back({entry.value("name", ""), std::move(*value)});
    }
  }
  return secrets;
}

bool removeBotFromVault(Services& s, const std::string& workspaceId, const std::string& botId) {
  bool changed = false;
  // Each entry is a copy, so edits stay local until putRecord; ids that are not strings are kept,
  // and an entry is written back only when it lost an id.
  for (Json entry : listRecords(s, workspaceId, "vault")) {
    if (!entry.contains("botIds") || !entry["botIds"].is_array()) continue;
    Json kept = Json::array();
    for (const Json& id : entry["botIds"]) {
      if (!(id.is_string() && id.get<std::string>() == botId)) kept.push_back(id);
    }
    if (kept.size() == entry["botIds"].size()) continue;
    entry["botIds"] = kept;
    putRecord(s, workspaceId, "vault", entry, false);
    changed = true;
  }
  return changed;
}

}  // namespace murra::cloud
