/*
 * Keeps people, workspaces, memberships and sign-in sessions, and turns a request's bearer token
 * and workspace header into a person and a member. Sessions store only a hash of the token.
 * requireSession finds the unrevoked session, and requireMember or memberWithFallback then settle
 * the workspace, falling back to the person's first one: owned workspaces first, then the earliest
 * joined. createAccount and issueSession add rows, and revokeSession only stamps a session as
 * revoked.
 */
#include "areas/access.h"

#include "core/crypto.h"
#include "core/strict_text.h"
#include "core/text.h"

namespace murra::cloud {

std::vector<Migration> accessMigrations() {
  // Timestamps are integers from s.now(). The members key allows one role per person per
  // workspace, and members_by_person serves the lookups by person ordered by joining time.
  return {{"access", 1, R"SQL(
CREATE TABLE people (
  id TEXT PRIMARY KEY,
  email TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  bots_use_hub INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL
);
CREATE TABLE workspaces (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  time_zone TEXT NOT NULL DEFAULT 'Europe/Berlin',
  owner_id TEXT NOT NULL,
  ai_limit_eur REAL,
  ai_block_eur INTEGER NOT NULL DEFAULT 5,
  wake_model TEXT,
  created_at INTEGER NOT NULL
);
CREATE TABLE members (
  workspace_id TEXT NOT NULL,
  person_id TEXT NOT NULL,
  role TEXT NOT NULL CHECK (role IN ('owner', 'admin', 'member')),
  joined_at INTEGER NOT NULL,
  PRIMARY KEY (workspace_id, person_id)
);
CREATE INDEX members_by_person ON members (person_id, joined_at);
CREATE TABLE sessions (
  token_hash TEXT PRIMARY KEY,
  person_id TEXT NOT NULL,
  device TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  revoked_at INTEGER
);
)SQL"}};
}

std::string bearerToken(const Request& request) {
  std::string value = request.header("authorization");
  // The scheme is matched without regard to case and needs at least one character after it, so
  // "bearer  abc " yields "abc"; anything else yields an empty token.
  if (value.size() > 7 && toLower(value.substr(0, 7)) == "bearer ") return trim(value.substr(7));
  return {};
}

std::string requireSession(Services& s, const Request& request) {
  std::string token = bearerToken(request);
  // Empty tokens and tokens over 200 characters are refused before any hashing or query.
  if (token.empty() || token.size() > 200) throw HttpError(401, "unauthorized");
  auto row =
      s.db->queryOne("SELECT person_id FROM sessions WHERE token_hash = ? AND revoked_at IS NULL",
                     {secretHash(token)});
  if (!row) throw HttpError(401, "unauthorized");
  return row->text(0);
}

std::optional<Member> membership(Services& s, const std::string& workspaceId,
                                 const std::string& personId) {
  auto row = s.db->queryOne("SELECT role FROM members WHERE workspace_id = ? AND person_id = ?",
                            {workspaceId, personId});
  if (!row) return std::nullopt;
  return Member{personId, workspaceId, row->text(0)};
}

static std::optional<Member> firstWorkspace(Services& s, const std::string& personId) {
  auto row = s.db->queryOne(
      "SELECT workspace_id, role FROM members WHERE person_id = ?"
      " ORDER BY (role = 'owner') DESC, joined_at, workspace_id LIMIT 1",
      {personId});
  if (!row) return std::nullopt;
  return Member{personId, row->text(0), row->text(1)};
}

Member requireMember(Services& s, const Request& request) {
  std::string personId = requireSession(s, request);
  std::string workspaceId = request.header("x-murra-workspace");
  if (workspaceId.empty()) {
    auto first = firstWorkspace(s, personId);
    // A request without a workspace header gets the person's first workspace; with a header, a
    // person who is not a member gets 403 and no fallback.
    if (!first) throw HttpError(403, "forbidden", "You belong to no workspace.");
    return *first;
  }
  auto member = membership(s, workspaceId, personId);
  if (!member) throw HttpError(403, "forbidden");
  return *member;
}

// Unlike requireMember, an unknown or foreign workspace header falls back to the first workspace,
// and the result is empty only when the person belongs to none.
std::optional<Member> memberWithFallback(Services& s, const Request& request) {
  std::string personId = requireSession(s, request);
  std::string workspaceId = request.header("x-murra-workspace");
  if (!workspaceId.empty()) {
    if (auto member = membership(s, workspaceId, personId)) return member;
  }
  return firstWorkspace(s, personId);
}

std::vector<std::string> memberIds(Services& s, const std::string& workspaceId) {
  std::vector<std::string> ids;
  for (auto& row :
       s.db->query("SELECT person_id FROM members WHERE workspace_id = ?", {workspaceId})) {
    ids.push_back(row.text(0));
  }
  return ids;
}

std::optional<std::string> personByEmail(Services& s, const std::string& email) {
  // The email is normalized exactly as createAccount stores it, so lookups match.
  auto row = s.db->queryOne("SELECT id FROM people WHERE email = ?", {toLower(trim(email))});
  if (!row) return std::nullopt;
  return row->text(0);
}

std::optional<Account> createAccount(Services& s, const std::string& email,
                                     const std::string& name) {
  Account account{randomId("p_"), randomId("ws_")};
  std::string cleanEmail = toLower(trim(email));
  std::string cleanName = trim(name);
  // The first name is the text before the first space, so "Ada Lovelace" names the workspace
  // "Murra von Ada"; a name without a space is used whole.
  std::string firstName = cleanName.substr(0, cleanName.find(' '));
  // The check for the email and the three inserts share one transaction, so a taken email returns
  // false and nothing is written.
  bool created = s.db->transaction([&] {
    if (s.db->queryOne("SELECT 1 FROM people WHERE email = ?", {cleanEmail})) return false;
    int64_t now = s.now();
    s.db->execute("INSERT INTO people (id, email, name, created_at) VALUES (?, ?, ?, ?)",
                  {account.personId, cleanEmail, cleanName, now});
    s.db->execute("INSERT INTO workspaces (id, name, owner_id, created_at) VALUES (?, ?, ?, ?)",
                  {account.workspaceId, "Murra von " + firstName, account.personId, now});
    s.db->execute(
        "INSERT INTO members (workspace_id, person_id, role, joined_at) VALUES (?, ?, 'owner', ?)",
        {account.workspaceId, account.personId, now});
    return true;
  });
  if (!created) return std::nullopt;
  return account;
}

std::string issueSession(Services& s, const std::string& personId, const std::string& device) {
  // The plain token is returned to the caller only once, and the table keeps its hash.
  std::string token = "mst_" + randomToken(32);
  s.db->execute(
      "INSERT INTO sessions (token_hash, person_id, device, created_at) VALUES (?, ?, ?, ?)",
      {secretHash(token), personId, cutUtf8(device, 80), s.now()});
  return token;
}

void revokeSession(Services& s, const std::string& token) {
  // The same length rule as requireSession applies, and a bad token is ignored without any error.
  if (token.empty() || token.size() > 200) return;
  // Only an unrevoked session is updated, so the time of its first revocation stays.
  s.db->execute("UPDATE sessions SET revoked_at = ? WHERE token_hash = ? AND revoked_at IS NULL",
                {s.now(), secretHash(token)});
}

}  // namespace murra::cloud
