/*
 * Stores and checks people, workspaces, memberships and sessions in the database held by Services.
 * A request's identity goes bearerToken, then requireSession, which looks up an unrevoked session
 * by the token's secretHash. It then goes to requireMember or memberWithFallback, which take the
 * workspace from the "x-murra-workspace" header or else from homeWorkspace. Only token hashes are
 * stored, so every session lookup hashes the presented token first, and each rejects tokens over
 * 200 characters. createAccount inserts a person, their workspace and their owner membership in
 * one transaction. The other functions are single statements on these tables.
 */
#include "areas/auth/access.h"

#include <map>

#include "core/crypto.h"
#include "core/strict_text.h"
#include "core/text.h"

namespace murra::cloud {

std::vector<Migration> accessMigrations() {
  // Migration 2 gives hub_write a default of 1, so sessions that already exist keep write access.
  // Migration 3's index lists the same expressions as peopleOf's ORDER BY.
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
)SQL"},
          // Whether the sign-in's Orvex connection may change things ("Lesen und ändern").
          {"access", 2, R"SQL(
ALTER TABLE sessions ADD COLUMN hub_write INTEGER NOT NULL DEFAULT 1;
)SQL"},
          // A workspace's people in the order they are listed (owner first), without sorting.
          {"access", 3, R"SQL(
CREATE INDEX members_listed ON members (workspace_id, role = 'owner' DESC, joined_at, person_id,
  role);
)SQL"}};
}

std::string bearerToken(const Request& request) {
  std::string value = request.header("authorization");
  // The scheme match ignores case and needs more than seven characters in all, so a bare "Bearer "
  // yields empty; "bearer  abc " yields "abc".
  if (value.size() > 7 && toLower(value.substr(0, 7)) == "bearer ") return trim(value.substr(7));
  return {};
}

std::string requireSession(Services& s, const Request& request) {
  std::string token = bearerToken(request);
  // Empty and overlong tokens fail before any hashing or query; unknown and revoked tokens fail on
  // the missing row below, with the same 401.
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

std::optional<Member> homeWorkspace(Services& s, const std::string& personId) {
  // An owned workspace sorts first, then the earliest joined, with the id breaking ties. A person
  // who owns ws_b and joined ws_a earlier as a member gets ws_b.
  auto row = s.db->queryOne(
      "SELECT workspace_id, role FROM members WHERE person_id = ?"
      " ORDER BY (role = 'owner') DESC, joined_at, workspace_id LIMIT 1",
      {personId});
  if (!row) return std::nullopt;
  return Member{personId, row->text(0), row->text(1)};
}

Member requireMember(Services& s, const Request& request) {
  std::string personId = requireSession(s, request);
  // Unlike memberWithFallback, a header naming a workspace the person is not in is a 403, not a
  // fallback.
  std::string workspaceId = request.header("x-murra-workspace");
  if (workspaceId.empty()) {
    auto first = homeWorkspace(s, personId);
    if (!first) throw HttpError(403, "forbidden", "You belong to no workspace.");
    return *first;
  }
  auto member = membership(s, workspaceId, personId);
  if (!member) throw HttpError(403, "forbidden");
  return *member;
}

std::optional<Member> memberWithFallback(Services& s, const Request& request) {
  std::string personId = requireSession(s, request);
  std::string workspaceId = request.header("x-murra-workspace");
  if (!workspaceId.empty()) {
    // A foreign or unknown workspace in the header is treated like no header; nullopt only when
    // the person belongs to no workspace.
    if (auto member = membership(s, workspaceId, personId)) return member;
  }
  return homeWorkspace(s, personId);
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
  auto row = s.db->queryOne("SELECT id FROM people WHERE email = ?", {toLower(trim(email))});
  if (!row) return std::nullopt;
  return row->text(0);
}

std::optional<Account> createAccount(Services& s, const std::string& email,
                                     const std::string& name) {
  // Ids are drawn before the transaction and simply dropped when the address turns out to be
  // taken.
  Account account{randomId("p_"), randomId("ws_")};
  std::string cleanEmail = toLower(trim(email));
  std::string cleanName = trim(name);
  // Text before the first space, or the whole name when there is none: "Ana Lopez" gives "Ana",
  // "Ana" stays "Ana".
  std::string firstName = cleanName.substr(0, cleanName.find(' '));
  bool created = s.db->transaction([&] {
    // The address check runs inside the same transaction as the inserts and precedes them. A taken
    // address returns false before anything is written, and createAccount answers nullopt.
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

std::string issueSession(Services& s, const std::string& personId, const std::string& device,
                         bool hubWrite) {
  // The plain token leaves this function only as its return value; the row keeps
  // secretHash(token), so it cannot be shown again later.
  std::string token = "mst_" + randomToken(32);
  s.db->execute(
      "INSERT INTO sessions (token_hash, person_id, device, created_at, hub_write)"
      " VALUES (?, ?, ?, ?, ?)",
      {secretHash(token), personId, cutUtf8(device, 80), s.now(), int64_t{hubWrite ? 1 : 0}});
  return token;
}

bool sessionHubWrite(Services& s, const Request& request) {
  std::string token = bearerToken(request);
  if (token.empty() || token.size() > 200) return false;
  auto row =
      s.db->queryOne("SELECT hub_write FROM sessions WHERE token_hash = ? AND revoked_at IS NULL",
                     {secretHash(token)});
  // False for a missing, overlong, unknown or revoked token as well as for hub_write 0.
  return row && row->integer(0) != 0;
}

void revokeSession(Services& s, const std::string& token) {
  if (token.empty() || token.size() > 200) return;
  // Only unrevoked rows are touched, so revoking twice keeps the first revoked_at.
  s.db->execute("UPDATE sessions SET revoked_at = ? WHERE token_hash = ? AND revoked_at IS NULL",
                {s.now(), secretHash(token)});
}

std::optional<Person> findPerson(Services& s, const std::string& personId) {
  auto row =
      s.db->queryOne("SELECT id, email, name, bots_use_hub FROM people WHERE id = ?", {personId});
  if (!row) return std::nullopt;
  return Person{row->text(0), row->text(1), row->text(2), row->integer(3) != 0};
}

void setBotsUseHub(Services& s, const std::string& personId, bool value) {
  s.db->execute("UPDATE people SET bots_use_hub = ? WHERE id = ?",
                {int64_t{value ? 1 : 0}, personId});
}

std::vector<Membership> workspacesOf(Services& s, const std::string& personId) {
  std::vector<Membership> out;
  for (auto& row : s.db->query(
           "SELECT w.id, w.name, m.role FROM members m JOIN workspaces w ON w.id = m.workspace_id"
           " WHERE m.person_id = ? ORDER BY m.joined_at, w.id",
           {personId})) {
    // The email field stays empty here; only peopleOf fills it.
    out.push_back({row.text(0), row.text(1), "", row.text(2)});
  }
  return out;
}

std::vector<Membership> peopleOf(Services& s, const std::string& workspaceId) {
  std::vector<Membership> out;
  for (auto& row : s.db->query(
           "SELECT p.id, p.name, p.email, m.role FROM members m JOIN people p ON p.id ="
           " m.person_id WHERE m.workspace_id = ? ORDER BY (m.role = 'owner') DESC, m.joined_at,"
           " m.person_id",
           {workspaceId})) {
    out.push_back({row.text(0), row.text(1), row.text(2), row.text(3)});
  }
  return out;
}

void addMember(Services& s, const std::string& workspaceId, const std::string& personId,
               const std::string& role) {
  // The (workspace_id, person_id) primary key makes a second insert for the same pair a constraint
  // failure; putMember is the form that updates instead.
  s.db->execute(
      "INSERT INTO members (workspace_id, person_id, role, joined_at) VALUES (?, ?, ?, ?)",
      {workspaceId, personId, role, s.now()});
}

void putMember(Services& s, const std::string& workspaceId, const std::string& personId,
               const std::string& role) {
  // On conflict only role changes; joined_at keeps its first value, so the member's place in
  // peopleOf and homeWorkspace order stays.
  s.db->execute(
      "INSERT INTO members (workspace_id, person_id, role, joined_at) VALUES (?, ?, ?, ?)"
      " ON CONFLICT (workspace_id, person_id) DO UPDATE SET role = excluded.role",
      {workspaceId, personId, role, s.now()});
}

void setMemberRole(Services& s, const std::string& workspaceId, const std::string& personId,
                   const std::string& role) {
  // A person with no membership row matches nothing and nothing changes; the table's CHECK allows
  // only owner, admin or member.
  s.db->execute("UPDATE members SET role = ? WHERE workspace_id = ? AND person_id = ?",
                {role, workspaceId, personId});
}

void removeMembership(Services& s, const std::string& workspaceId, const std::string& personId) {
  s.db->execute("DELETE FROM members WHERE workspace_id = ? AND person_id = ?",
                {workspaceId, personId});
}

std::optional<Json> workspaceRecord(Services& s, const std::string& workspaceId) {
  auto row = s.db->queryOne(
      "SELECT id, name, time_zone, owner_id, ai_limit_eur, ai_block_eur, wake_model"
      " FROM workspaces WHERE id = ?",
      {workspaceId});
  if (!row) return std::nullopt;
  // aiLimitEur is JSON null when no limit is set. aiBlockEur is NOT NULL with a default of 5, so
  // it is always a number.
  return Json{{"id", row->text(0)},
              {"name", row->text(1)},
              {"timeZone", row->text(2)},
              {"ownerId", row->text(3)},
              {"aiLimitEur", row->isNull(4) ? Json(nullptr) : Json(row->real(4))},
              {"aiBlockEur", row->integer(5)},
              {"wakeModel", row->isNull(6) ? Json(nullptr) : Json(row->text(6))}};
}

void updateWorkspace(Services& s, const std::string& workspaceId,
                     const std::vector<std::pair<std::string, DbValue>>& changes) {
  // Each column has its own fixed statement; nothing from the request reaches the SQL text.
  static const std::map<std::string, std::string> kStatements = {
      {"name", "UPDATE workspaces SET name = ? WHERE id = ?"},
      {"time_zone", "UPDATE workspaces SET time_zone = ? WHERE id = ?"},
      {"ai_limit_eur", "UPDATE workspaces SET ai_limit_eur = ? WHERE id = ?"},
      {"ai_block_eur", "UPDATE workspaces SET ai_block_eur = ? WHERE id = ?"},
      {"wake_model", "UPDATE workspaces SET wake_model = ? WHERE id = ?"},
  };
  // All changes go through one transaction call.
  s.db->transaction([&] {
    for (auto& [column, value] : changes)
      s.db->execute(kStatements.at(column), {value, workspaceId});
    return true;
  });
}

std::optional<double> aiLimitEur(Services& s, const std::string& workspaceId) {
  auto row = s.db->queryOne("SELECT ai_limit_eur FROM workspaces WHERE id = ?", {workspaceId});
  // A missing workspace and a NULL limit both answer nullopt.
  if (!row || row->isNull(0)) return std::nullopt;
  return row->real(0);
}

}  // namespace murra::cloud
