// Workspaces and their people: the workspace settings, the person's own switch, invites with
// one-time codes, role changes, removal and leaving. Who may change whom: the owner may change
// and remove anyone but themselves; an admin may change and remove members only; nobody
// changes their own role and the owner never leaves. Every change sends "refresh".
#include <cmath>
#include <fstream>
#include <map>
#include <regex>

#include "areas/access.h"
#include "areas/areas.h"
#include "areas/bootstrap_answer.h"
#include "areas/records.h"
#include "core/crypto.h"
#include "core/text.h"

namespace murra::cloud {

std::vector<Migration> teamMigrations() {
  return {{"team", 1, R"SQL(
CREATE TABLE invites (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL,
  code_hash TEXT NOT NULL UNIQUE,
  hint TEXT NOT NULL,
  role TEXT NOT NULL,
  invited_by TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL,
  used_by TEXT,
  used_at INTEGER,
  revoked_at INTEGER
);
CREATE INDEX invites_by_workspace ON invites (workspace_id, created_at);
)SQL"}};
}

namespace {

constexpr std::string_view kCodeAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

Json workspaceRecord(Services& s, const std::string& workspaceId) {
  auto row = s.db->queryOne(
      "SELECT id, name, time_zone, owner_id, ai_limit_eur, ai_block_eur, wake_model"
      " FROM workspaces WHERE id = ?",
      {workspaceId});
  if (!row) throw HttpError(404, "not_found");
  return {{"id", row->text(0)},
          {"name", row->text(1)},
          {"timeZone", row->text(2)},
          {"ownerId", row->text(3)},
          {"aiLimitEur", row->isNull(4) ? Json(nullptr) : Json(row->real(4))},
          {"aiBlockEur", row->integer(5)},
          {"wakeModel", row->isNull(6) ? Json(nullptr) : Json(row->text(6))}};
}

Json inviteRecord(const DbRow& row) {
  // columns: id, hint, role, invited_by, expires_at
  return {{"id", row.text(0)},
          {"hint", row.text(1)},
          {"role", row.text(2)},
          {"invitedBy", row.text(3)},
          {"expiresAt", isoTime(row.integer(4))}};
}

bool validTimeZone(const std::string& name) {
  static const std::regex pattern(R"(^[A-Za-z][A-Za-z0-9_+\-]*(/[A-Za-z0-9_+\-]+){0,2}$)");
  if (name.size() > 64 || !std::regex_match(name, pattern)) return false;
  if (name.rfind("posix", 0) == 0 || name.rfind("right", 0) == 0 || name == "posixrules" ||
      name == "localtime" || name == "Factory") {
    return false;
  }
  std::ifstream file("/usr/share/zoneinfo/" + name, std::ios::binary);
  char magic[4] = {};
  return file.read(magic, 4) && std::string_view(magic, 4) == "TZif";
}

bool mayManage(const Member& actor, const Member& target) {
  if (actor.personId == target.personId || target.role == "owner") return false;
  return actor.role == "owner" || (actor.role == "admin" && target.role == "member");
}

void refresh(Services& s, const std::string& workspaceId) {
  s.hub.publish(workspaceId, {{"type", "refresh"}});
}

Response patchWorkspace(Services& s, Request& r) {
  Member m = requireMember(s, r);
  Json body = r.jsonObject();
  if (!m.isAdmin()) throw HttpError(403, "forbidden");
  std::vector<std::pair<std::string, DbValue>> changes;
  if (auto name = optionalString(body, "name")) {
    std::string clean = trim(*name);
    long length = utf8Length(clean);
    if (length < 1 || length > 60) invalidField("name", "must have 1 to 60 characters");
    changes.emplace_back("name", clean);
  }
  if (auto zone = optionalString(body, "timeZone")) {
    if (!validTimeZone(*zone)) invalidField("timeZone", "must be a time zone name (IANA)");
    changes.emplace_back("time_zone", *zone);
  }
  if (body.contains("aiLimitEur")) {
    const Json& v = body["aiLimitEur"];
    if (v.is_null()) {
      changes.emplace_back("ai_limit_eur", nullptr);
    } else if (v.is_number() && std::isfinite(v.get<double>()) && v.get<double>() >= 0 &&
               v.get<double>() <= 1e7) {
      changes.emplace_back("ai_limit_eur", std::round(v.get<double>() * 100) / 100);
    } else {
      invalidField("aiLimitEur", "must be null or an amount of at least 0");
    }
  }
  if (body.contains("aiBlockEur")) {
    const Json& v = body["aiBlockEur"];
    if (!v.is_number_integer() ||
        (v.get<int64_t>() != 2 && v.get<int64_t>() != 5 && v.get<int64_t>() != 10)) {
      invalidField("aiBlockEur", "must be 2, 5 or 10");
    }
    changes.emplace_back("ai_block_eur", v.get<int64_t>());
  }
  if (body.contains("wakeModel")) {
    const Json& v = body["wakeModel"];
    if (v.is_null()) {
      changes.emplace_back("wake_model", nullptr);
    } else if (v.is_string() && !v.get<std::string>().empty() &&
               v.get<std::string>().size() <= 200) {
      changes.emplace_back("wake_model", v.get<std::string>());
    } else {
      invalidField("wakeModel", "must be null or a model identifier");
    }
  }
  if (changes.empty()) {
    throw HttpError(400, "invalid_request",
                    "Give at least one of name, timeZone, aiLimitEur, aiBlockEur, wakeModel.");
  }
  // Each column has its own fixed statement; nothing from the request reaches the SQL text.
  static const std::map<std::string, std::string> statements = {
      {"name", "UPDATE workspaces SET name = ? WHERE id = ?"},
      {"time_zone", "UPDATE workspaces SET time_zone = ? WHERE id = ?"},
      {"ai_limit_eur", "UPDATE workspaces SET ai_limit_eur = ? WHERE id = ?"},
      {"ai_block_eur", "UPDATE workspaces SET ai_block_eur = ? WHERE id = ?"},
      {"wake_model", "UPDATE workspaces SET wake_model = ? WHERE id = ?"},
  };
  s.db->transaction([&] {
    for (auto& [column, value] : changes) {
      s.db->execute(statements.at(column), {value, m.workspaceId});
    }
    return true;
  });
  refresh(s, m.workspaceId);
  if (body.contains("aiLimitEur")) s.hub.publish(m.workspaceId, {{"type", "spend.changed"}});
  return jsonResponse({{"workspace", workspaceRecord(s, m.workspaceId)}});
}

Response createInvite(Services& s, Request& r) {
  Member m = requireMember(s, r);
  Json body = r.jsonObject();
  if (!m.isAdmin()) throw HttpError(403, "forbidden");
  std::string role = optionalString(body, "role").value_or("member");
  if (role != "member" && role != "admin") invalidField("role", "must be \"member\" or \"admin\"");
  std::string code = "MURRA-" + randomFrom(kCodeAlphabet, 4) + "-" + randomFrom(kCodeAlphabet, 4) +
                     "-" + randomFrom(kCodeAlphabet, 4);
  std::string hint = "MURRA-…-" + code.substr(code.size() - 4);
  std::string id = randomId("inv_");
  int64_t now = s.now();
  int64_t expires = now + int64_t{s.settings.inviteDays} * 86400 * 1000;
  s.db->execute(
      "INSERT INTO invites (id, workspace_id, code_hash, hint, role, invited_by, created_at,"
      " expires_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
      {id, m.workspaceId, secretHash(code), hint, role, m.personId, now, expires});
  refresh(s, m.workspaceId);
  return jsonResponse({{"id", id},
                       {"hint", hint},
                       {"role", role},
                       {"invitedBy", m.personId},
                       {"expiresAt", isoTime(expires)},
                       {"code", code}},
                      201);
}

Response revokeInvite(Services& s, Request& r) {
  Member m = requireMember(s, r);
  if (!m.isAdmin()) throw HttpError(403, "forbidden");
  if (s.db->execute("UPDATE invites SET revoked_at = ? WHERE id = ? AND workspace_id = ?"
                    " AND revoked_at IS NULL AND used_at IS NULL",
                    {s.now(), r.param("id"), m.workspaceId}) == 0) {
    throw HttpError(404, "not_found");
  }
  refresh(s, m.workspaceId);
  return jsonResponse(Json::object());
}

Response joinWorkspace(Services& s, Request& r) {
  std::string personId = requireSession(s, r);
  Json body = r.jsonObject();
  std::string code = trim(requiredString(body, "code"));
  for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const auto& lim = s.settings.limits;
  int64_t now = s.now();
  if (!s.limiter.allow("join:" + personId, lim.joinsPerPerson, lim.windowSeconds, now) ||
      !s.limiter.allow("join-addr:" + r.clientAddress, lim.joinsPerPerson * 5, lim.windowSeconds,
                       now)) {
    throw HttpError(429, "too_many_requests");
  }
  std::string workspaceId;
  std::string failure;
  s.db->transaction([&] {
    auto invite = s.db->queryOne(
        "SELECT id, workspace_id, role, expires_at, used_at, revoked_at FROM invites"
        " WHERE code_hash = ?",
        {secretHash(code)});
    if (!invite || !invite->isNull(5) || invite->integer(3) <= now) {
      failure = "invalid_code";
      return false;
    }
    workspaceId = invite->text(1);
    if (membership(s, workspaceId, personId)) {
      failure = "already_member";
      return false;
    }
    if (!invite->isNull(4)) {
      failure = "invalid_code";
      return false;
    }
    s.db->execute("UPDATE invites SET used_by = ?, used_at = ? WHERE id = ?",
                  {personId, now, invite->text(0)});
    s.db->execute(
        "INSERT INTO members (workspace_id, person_id, role, joined_at) VALUES (?, ?, ?, ?)",
        {workspaceId, personId, invite->text(2), now});
    return true;
  });
  if (failure == "invalid_code") throw HttpError(400, "invalid_code");
  if (failure == "already_member") throw HttpError(409, "already_member");
  refresh(s, workspaceId);
  Json ws = workspaceRecord(s, workspaceId);
  return jsonResponse({{"workspace", {{"id", ws["id"]}, {"name", ws["name"]}}}});
}

Member requireTarget(Services& s, const Member& actor, const std::string& personId) {
  auto target = membership(s, actor.workspaceId, personId);
  if (!target) throw HttpError(404, "not_found");
  return *target;
}

Response changeRole(Services& s, Request& r) {
  Member m = requireMember(s, r);
  Json body = r.jsonObject();
  std::string role = requiredString(body, "role");
  if (role != "member" && role != "admin") invalidField("role", "must be \"member\" or \"admin\"");
  Member target = requireTarget(s, m, r.param("id"));
  if (!mayManage(m, target)) throw HttpError(403, "forbidden");
  s.db->execute("UPDATE members SET role = ? WHERE workspace_id = ? AND person_id = ?",
                {role, m.workspaceId, target.personId});
  refresh(s, m.workspaceId);
  return jsonResponse(Json::object());
}

Response removeMember(Services& s, Request& r) {
  Member m = requireMember(s, r);
  Member target = requireTarget(s, m, r.param("id"));
  bool leaving = target.personId == m.personId;
  if (leaving && m.role == "owner") {
    throw HttpError(403, "forbidden", "The owner cannot leave the workspace.");
  }
  if (!leaving && !mayManage(m, target)) throw HttpError(403, "forbidden");
  std::vector<std::pair<std::string, std::vector<std::string>>> chats;
  s.db->transaction([&] {
    s.db->execute("DELETE FROM members WHERE workspace_id = ? AND person_id = ?",
                  {m.workspaceId, target.personId});
    chats = deletePersonalChats(s, m.workspaceId, target.personId);
    return true;
  });
  s.hub.disconnect(m.workspaceId, target.personId);
  for (auto& [chatId, audience] : chats) {
    std::erase(audience, target.personId);
    if (!audience.empty()) {
      s.hub.publishTo(m.workspaceId, audience, {{"type", "chat.deleted"}, {"chatId", chatId}});
    }
  }
  refresh(s, m.workspaceId);
  return jsonResponse(Json::object());
}

Response patchMe(Services& s, Request& r) {
  std::string personId = requireSession(s, r);
  Json body = r.jsonObject();
  auto value = optionalBool(body, "botsUseHub");
  if (!value) invalidField("botsUseHub", "is missing");
  s.db->execute("UPDATE people SET bots_use_hub = ? WHERE id = ?",
                {int64_t{*value ? 1 : 0}, personId});
  s.hub.publishToPerson(personId, {{"type", "refresh"}});
  return jsonResponse({{"botsUseHub", *value}});
}

}  // namespace

void registerTeamRoutes(Router& router, Services& s) {
  router.patch("/api/workspace", [&s](Request& r) { return patchWorkspace(s, r); });
  router.patch("/api/me", [&s](Request& r) { return patchMe(s, r); });
  router.post("/api/invites", [&s](Request& r) { return createInvite(s, r); });
  router.post("/api/invites/join", [&s](Request& r) { return joinWorkspace(s, r); });
  router.del("/api/invites/:id", [&s](Request& r) { return revokeInvite(s, r); });
  router.patch("/api/members/:id", [&s](Request& r) { return changeRole(s, r); });
  router.del("/api/members/:id", [&s](Request& r) { return removeMember(s, r); });
}

void addTeamBootstrap(Services& s) {
  s.bootstrapParts.push_back([&s](const Member& m, BootstrapAnswer& answer) {
    Json& a = answer.fields;
    a["workspace"] = workspaceRecord(s, m.workspaceId);
    a["role"] = m.role;
    a["me"] = m.personId;
    Json workspaces = Json::array();
    for (auto& row : s.db->query(
             "SELECT w.id, w.name, m.role FROM members m JOIN workspaces w ON w.id = m.workspace_id"
             " WHERE m.person_id = ? ORDER BY m.joined_at, w.id",
             {m.personId})) {
      workspaces.push_back({{"id", row.text(0)}, {"name", row.text(1)}, {"role", row.text(2)}});
    }
    a["workspaces"] = std::move(workspaces);
    auto online = s.hub.onlinePeople(m.workspaceId);
    Json people = Json::array();
    for (auto& row : s.db->query(
             "SELECT p.id, p.name, p.email, m.role FROM members m JOIN people p ON p.id ="
             " m.person_id WHERE m.workspace_id = ? ORDER BY (m.role = 'owner') DESC, m.joined_at,"
             " p.id",
             {m.workspaceId})) {
      std::string id = row.text(0);
      people.push_back({{"id", id},
                        {"name", row.text(1)},
                        {"email", row.text(2)},
                        {"role", row.text(3)},
                        {"initials", initialsOf(row.text(1))},
                        {"online", online.contains(id)}});
    }
    a["people"] = std::move(people);
    Json invites = Json::array();
    if (m.isAdmin()) {
      for (auto& row : s.db->query(
               "SELECT id, hint, role, invited_by, expires_at FROM invites WHERE workspace_id = ?"
               " AND used_at IS NULL AND revoked_at IS NULL AND expires_at > ? ORDER BY created_at",
               {m.workspaceId, s.now()})) {
        invites.push_back(inviteRecord(row));
      }
    }
    a["invites"] = std::move(invites);
    auto me = s.db->queryOne("SELECT bots_use_hub FROM people WHERE id = ?", {m.personId});
    a["botsUseHub"] = me && me->integer(0) != 0;
    // This cloud reaches no Orvex platform, so the person's connection cannot change anything.
    a["hubWrite"] = false;
  });
}

// Stores an invite given by test control as it stands; its code (when given) redeems it.
void seedInvite(Services& s, const std::string& workspaceId, const Json& record) {
  std::string id = requiredString(record, "id");
  std::string code = optionalString(record, "code").value_or(randomToken(24));
  std::string role = optionalString(record, "role").value_or("member");
  std::string invitedBy = optionalString(record, "invitedBy").value_or("");
  std::string hint = optionalString(record, "hint").value_or("MURRA-…");
  int64_t expires = s.now() + int64_t{s.settings.inviteDays} * 86400 * 1000;
  if (auto at = optionalString(record, "expiresAt")) {
    std::tm tm{};
    int ms = 0;
    if (std::sscanf(at->c_str(), "%d-%d-%dT%d:%d:%d.%dZ", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                    &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &ms) >= 6) {
      tm.tm_year -= 1900;
      tm.tm_mon -= 1;
      expires = int64_t{timegm(&tm)} * 1000 + ms;
    } else {
      invalidField("expiresAt", "must be an ISO timestamp");
    }
  }
  std::string upper = code;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  s.db->execute(
      "INSERT OR REPLACE INTO invites (id, workspace_id, code_hash, hint, role, invited_by,"
      " created_at, expires_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
      {id, workspaceId, secretHash(upper), hint, role, invitedBy, s.now(), expires});
  refresh(s, workspaceId);
}

}  // namespace murra::cloud
