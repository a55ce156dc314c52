// Workspaces and their people: the workspace settings, the person's own switch, invites with
// one-time codes, role changes, removal and leaving. Who may change whom: the owner may change
// and remove anyone but themselves; an admin may change and remove members only; nobody
// changes their own role and the owner never leaves. Every change sends "refresh".
#include <cmath>
#include <fstream>
#include <map>
#include <regex>

#include "areas/auth/access.h"
#include "areas/chats/chat_store.h"
#include "areas/records/records.h"
#include "areas/routines/routines.h"
#include "areas/team/invites.h"
#include "core/area.h"
#include "core/bootstrap_answer.h"
#include "core/crypto.h"
#include "core/json_text.h"
#include "core/text.h"
#include "events/events.h"

namespace murra::cloud {

// One row per invite. Only a hash of the code is stored, and it is unique so that a code finds
// exactly one invite. An invite counts as open while used_at and revoked_at are NULL and
// expires_at lies ahead.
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

// Thirty-two symbols, with no I, O, 0 or 1. Three groups of four give 32^12 = 2^60 possible codes.
constexpr std::string_view kCodeAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

Json requireWorkspace(Services& s, const std::string& workspaceId) {
  auto record = workspaceRecord(s, workspaceId);
  if (!record) throw HttpError(404, "not_found");
  return *record;
}

// Expects its columns in exactly this order, as the bootstrap's invite query selects them.
Json inviteRecord(const DbRow& row) {
  // columns: id, hint, role, invited_by, expires_at
  return {{"id", row.text(0)},
          {"hint", row.text(1)},
          {"role", row.text(2)},
          {"invitedBy", row.text(3)},
          {"expiresAt", isoTime(row.integer(4))}};
}

bool validTimeZone(const std::string& name) {
  // No segment may contain a dot, so the name always points to a path below the zoneinfo
  // directory. At most three segments are allowed, e.g. "America/Argentina/Salta".
  static const std::regex kPattern(R"(^[A-Za-z][A-Za-z0-9_+\-]*(/[A-Za-z0-9_+\-]+){0,2}$)");
  if (name.size() > 64 || !std::regex_match(name, kPattern)) return false;
  // Names that do exist in the zoneinfo directory but are not places are turned away even though
  // their files would pass the check below.
  if (name.rfind("posix", 0) == 0 || name.rfind("right", 0) == 0 || name == "posixrules" ||
      name == "localtime" || name == "Factory") {
    return false;
  }
  // A name is accepted only if the system's zoneinfo holds a file for it that starts with the
  // "TZif" magic of compiled zone data.
  std::ifstream file("/usr/share/zoneinfo/" + name, std::ios::binary);
  char magic[4] = {};
  return file.read(magic, 4) && std::string_view(magic, 4) == "TZif";
}

// Nobody manages themselves or the owner. The owner then manages anyone else, while an admin
// manages only members: an admin may not demote another admin.
bool mayManage(const Member& actor, const Member& target) {
  if (actor.personId == target.personId || target.role == "owner") return false;
  return actor.role == "owner" || (actor.role == "admin" && target.role == "member");
}

void refresh(Services& s, const std::string& workspaceId) {
  s.hub.publish(workspaceId, events::refresh());
}

// Applies only the fields the body names, each checked first, and rejects a body that names none
// of them. Any one bad field fails the whole request before anything is written.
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
      // Stored to the cent: 12.3456 becomes round(1234.56) / 100 = 12.35.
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
    // Reached only when the check above passed, so the value is 2, 5 or 10.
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
  // Routines are replanned and the events are sent only after the new values are stored, so each
  // reads the new zone and limit.
  updateWorkspace(s, m.workspaceId, changes);
  // Routines follow the workspace's clock: a new zone moves every planned time.
  if (body.contains("timeZone")) replanRoutines(s, m.workspaceId);
  refresh(s, m.workspaceId);
  // A new limit changes the "ok" that clients see in the spend summary, though nothing was spent.
  if (body.contains("aiLimitEur")) s.hub.publish(m.workspaceId, events::spendChanged());
  return jsonResponse({{"workspace", requireWorkspace(s, m.workspaceId)}});
}

Response createInvite(Services& s, Request& r) {
  Member m = requireMember(s, r);
  Json body = r.jsonObject();
  if (!m.isAdmin()) throw HttpError(403, "forbidden");
  std::string role = optionalString(body, "role").value_or("member");
  if (role != "member" && role != "admin") invalidField("role", "must be \"member\" or \"admin\"");
  // The format is "MURRA-XXXX-XXXX-XXXX". The full code exists only in this answer; the table
  // keeps its hash and a hint with the last group.
  std::string code = "MURRA-" + randomFrom(kCodeAlphabet, 4) + "-" + randomFrom(kCodeAlphabet, 4) +
                     "-" + randomFrom(kCodeAlphabet, 4);
  std::string hint = "MURRA-…-" + code.substr(code.size() - 4);
  std::string id = randomId("inv_");
  int64_t now = s.now();
  // Days to milliseconds: 7 days gives 7 * 86,400 * 1,000 = 604,800,000 ms.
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
  // One guarded update covers every refusal: an unknown id, another workspace's invite, or one
  // already revoked or used changes no row and answers 404.
  if (s.db->execute("UPDATE invites SET revoked_at = ? WHERE id = ? AND workspace_id = ?"
                    " AND revoked_at IS NULL AND used_at IS NULL",
                    {s.now(), r.param("id"), m.workspaceId}) == 0) {
    throw HttpError(404, "not_found");
  }
  refresh(s, m.workspaceId);
  return jsonResponse(Json::object());
}

// Redeems a code for the signed-in person. The code is trimmed and uppercased, since codes are
// hashed uppercase, so "murra-abcd-…" still matches.
Response joinWorkspace(Services& s, Request& r) {
  std::string personId = requireSession(s, r);
  Json body = r.jsonObject();
  std::string code = trim(requiredString(body, "code"));
  for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const auto& lim = s.settings.limits;
  int64_t now = s.now();
  // Two windows must both allow the attempt: one per person, and one per client address with five
  // times the budget, shared by everyone on that address.
  if (!s.limiter.allow("join:" + personId, lim.joinsPerPerson, lim.windowSeconds, now) ||
      !s.limiter.allow("join-addr:" + r.clientAddress, lim.joinsPerPerson * 5, lim.windowSeconds,
                       now)) {
    throw HttpError(429, "too_many_requests");
  }
  std::string workspaceId;
  std::string failure;
  // Each failure stores its reason in `failure` and returns false. The reason is turned into an
  // HTTP error only after the transaction has finished.
  s.db->transaction([&] {
    auto invite = s.db->queryOne(
        "SELECT id, workspace_id, role, expires_at, used_at, revoked_at FROM invites"
        " WHERE code_hash = ?",
        {secretHash(code)});
    // A missing, revoked or expired code is invalid; expiry counts from the exact millisecond
    // onward.
    if (!invite || !invite->isNull(5) || invite->integer(3) <= now) {
      failure = "invalid_code";
      return false;
    }
    workspaceId = invite->text(1);
    // Checked before "used", so a member who retries the code they already redeemed gets 409
    // rather than 400.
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
    // Marking the invite used and adding the member happen in the same transaction, so a code can
    // seat only one person.
    addMember(s, workspaceId, personId, invite->text(2));
    return true;
  });
  if (failure == "invalid_code") throw HttpError(400, "invalid_code");
  if (failure == "already_member") throw HttpError(409, "already_member");
  refresh(s, workspaceId);
  Json ws = requireWorkspace(s, workspaceId);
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
  setMemberRole(s, m.workspaceId, target.personId, role);
  refresh(s, m.workspaceId);
  return jsonResponse(Json::object());
}

Response removeMember(Services& s, Request& r) {
  Member m = requireMember(s, r);
  Member target = requireTarget(s, m, r.param("id"));
  // Removing oneself is leaving: allowed for everyone but the owner, and it needs no mayManage.
  bool leaving = target.personId == m.personId;
  if (leaving && m.role == "owner") {
    throw HttpError(403, "forbidden", "The owner cannot leave the workspace.");
  }
  if (!leaving && !mayManage(m, target)) throw HttpError(403, "forbidden");
  std::vector<DeletedChat> chats;
  // Membership and the person's own chats in this workspace go together, so neither is left behind
  // alone.
  s.db->transaction([&] {
    removeMembership(s, m.workspaceId, target.personId);
    chats = deletePersonalChats(s, m.workspaceId, target.personId);
    return true;
  });
  // Closes the removed person's live connections before the deletions are announced, and the
  // person is dropped from each chat's audience.
  s.hub.disconnect(m.workspaceId, target.personId);
  for (auto& chat : chats) {
    std::erase(chat.audience.people, target.personId);  // an empty list tells nobody
    announceDeleted(s, m.workspaceId, chat);
  }
  refresh(s, m.workspaceId);
  return jsonResponse(Json::object());
}

// Changes a setting of the person, not the workspace, so the refresh goes to that person only. A
// body without a boolean "botsUseHub" is rejected.
Response patchMe(Services& s, Request& r) {
  std::string personId = requireSession(s, r);
  Json body = r.jsonObject();
  auto value = optionalBool(body, "botsUseHub");
  if (!value) invalidField("botsUseHub", "is missing");
  setBotsUseHub(s, personId, *value);
  s.hub.publishToPerson(personId, events::refresh());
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

namespace {

BootstrapPart teamBootstrap(Services& s) {
  return [&s](const Member& m, BootstrapAnswer& answer) {
    Json& a = answer.fields;
    a["workspace"] = requireWorkspace(s, m.workspaceId);
    a["role"] = m.role;
    a["me"] = m.personId;
    Json workspaces = Json::array();
    for (const auto& w : workspacesOf(s, m.personId)) {
      workspaces.push_back({{"id", w.id}, {"name", w.name}, {"role", w.role}});
    }
    a["workspaces"] = std::move(workspaces);
    auto online = s.hub.onlinePeople(m.workspaceId);
    // Written as text (members in the order a Json object writes them): a large team costs
    // no value tree per person.
    std::string people = "[";
    // Keys are written in the alphabetical order a Json object keeps: email, id, initials, name,
    // online, role.
    for (const auto& p : peopleOf(s, m.workspaceId)) {
      if (people.size() > 1) people += ',';
      people += R"({"email":)";
      appendJsonString(people, p.email);
      people += R"(,"id":)";
      appendJsonString(people, p.id);
      people += R"(,"initials":)";
      appendJsonString(people, initialsOf(p.name));
      people += R"(,"name":)";
      appendJsonString(people, p.name);
      people += online.contains(p.id) ? R"(,"online":true,"role":)" : R"(,"online":false,"role":)";
      appendJsonString(people, p.role);
      people += '}';
    }
    people += ']';
    answer.setRawField("people", std::move(people));
    Json invites = Json::array();
    // Only owners and admins see invites, and only open ones, oldest first; members always get an
    // empty list.
    if (m.isAdmin()) {
      for (auto& row : s.db->query(
               "SELECT id, hint, role, invited_by, expires_at FROM invites WHERE workspace_id = ?"
               " AND used_at IS NULL AND revoked_at IS NULL AND expires_at > ? ORDER BY created_at",
               {m.workspaceId, s.now()})) {
        invites.push_back(inviteRecord(row));
      }
    }
    a["invites"] = std::move(invites);
    auto me = findPerson(s, m.personId);
    // False when the person's record cannot be found.
    a["botsUseHub"] = me && me->botsUseHub;
  };
}

}  // namespace

// Stores an invite given by test control as it stands; its code (when given) redeems it.
void seedInvite(Services& s, const std::string& workspaceId, const Json& record) {
  std::string id = requiredString(record, "id");
  // Without a given code a random one is stored. It is never returned, so that invite cannot be
  // redeemed.
  std::string code = optionalString(record, "code").value_or(randomToken(24));
  std::string role = optionalString(record, "role").value_or("member");
  std::string invitedBy = optionalString(record, "invitedBy").value_or("");
  std::string hint = optionalString(record, "hint").value_or("MURRA-…");
  int64_t expires = s.now() + int64_t{s.settings.inviteDays} * 86400 * 1000;
  if (auto at = optionalString(record, "expiresAt")) {
    std::tm tm{};
    int ms = 0;
    // At least the six date and time fields must be read. Milliseconds are optional and count as 0
    // when they are missing.
    if (std::sscanf(at->c_str(), "%d-%d-%dT%d:%d:%d.%dZ", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                    &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &ms) >= 6) {
      // std::tm counts years from 1900 and months from 0, and timegm reads the fields as UTC.
      tm.tm_year -= 1900;
      tm.tm_mon -= 1;
      expires = int64_t{timegm(&tm)} * 1000 + ms;
    } else {
      invalidField("expiresAt", "must be an ISO timestamp");
    }
  }
  // Hashed uppercase, since joinWorkspace uppercases every code it is given before hashing.
  std::string upper = code;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // INSERT OR REPLACE lets test control seed the same id again, replacing the whole earlier row,
  // including any used or revoked marks.
  s.db->execute(
      "INSERT OR REPLACE INTO invites (id, workspace_id, code_hash, hint, role, invited_by,"
      " created_at, expires_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
      {id, workspaceId, secretHash(upper), hint, role, invitedBy, s.now(), expires});
  refresh(s, workspaceId);
}

// Like the spend area, the routes and bootstrap keep a reference to `s`, so the Services must
// outlive the area.
Area teamArea(Services& s) {
  Area area;
  area.name = "team";
  area.migrations = teamMigrations();
  area.routes = [&s](Router& router) { registerTeamRoutes(router, s); };
  area.bootstrap = teamBootstrap(s);
  return area;
}

}  // namespace murra::cloud
