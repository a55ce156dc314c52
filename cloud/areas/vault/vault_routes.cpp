// The vault's endpoints. Every request is checked whole before anything is written, so a refused
// request changes nothing; answers, errors and events carry the public entry only.
#include <algorithm>
#include <set>

#include "areas/auth/access.h"
#include "areas/records/records.h"
#include "areas/vault/vault.h"
#include "areas/vault/vault_use.h"
#include "core/crypto.h"
#include "core/text.h"
#include "events/events.h"

namespace murra::cloud {

namespace {

// Version 1 of the "vault" migrations: one sealed value per (workspace, entry). vaultUseMigrations
// adds version 2.
std::vector<Migration> vaultMigrations() {
  return {{"vault", 1, R"SQL(
CREATE TABLE vault_values (
  workspace_id TEXT NOT NULL,
  entry_id TEXT NOT NULL,
  sealed TEXT NOT NULL,
  set_at INTEGER NOT NULL,
  PRIMARY KEY (workspace_id, entry_id)
);
)SQL"}};
}

std::string checkedNote(const Json& body) {
  // A missing note becomes "", and the 200 limit counts characters after trimming.
  std::string note = trim(optionalString(body, "note").value_or(""));
  if (utf8Length(note) > 200) invalidField("note", "is longer than 200 characters");
  return note;
}

// The allowed bots: a list of ids of bots of the workspace, each once.
Json checkedBotIds(Services& s, const std::string& workspaceId, const Json& body) {
  Json ids = Json::array();
  auto it = body.find("botIds");
  // Absent or null gives an empty list, so a PATCH with botIds null removes every bot's access.
  if (it == body.end() || it->is_null()) return ids;
  if (!it->is_array()) invalidField("botIds", "must be a list of bot ids");
  std::set<std::string> seen;
  for (const Json& id : *it) {
    if (!id.is_string()) invalidField("botIds", "must be a list of bot ids");
    const std::string& botId = id.get_ref<const std::string&>();
    auto bot = getRecord(s, workspaceId, "bot", botId);
    // Each id must name an existing object record of type "bot" in the caller's workspace.
    if (!bot || !bot->is_object()) invalidField("botIds", "names a bot that is not in the team");
    // Duplicates are dropped, keeping first order: ["b1","b2","b1"] gives ["b1","b2"].
    if (seen.insert(botId).second) ids.push_back(botId);
  }
  return ids;
}

std::string checkedValue(const Json& body) {
  auto it = body.find("value");
  // A missing or non-string value gets the same code as one that fails vaultValueProblem.
  if (it == body.end() || !it->is_string()) {
    throw HttpError(400, "invalid_value", "The value must be 4 to 8000 characters.");
  }
  const std::string& value = it->get_ref<const std::string&>();
  if (!vaultValueProblem(value).empty()) {
    throw HttpError(400, "invalid_value",
                    "The value must be 4 to 8000 characters without a NUL character.");
  }
  return value;
}

bool mayEdit(const Member& m, const Json& entry) {
  // An admin may edit any entry; anyone else only entries whose createdBy is their own person id.
  return m.isAdmin() || entry.value("createdBy", "") == m.personId;
}

Json entryOrThrow(Services& s, const Member& m, const std::string& id) {
  auto entry = getRecord(s, m.workspaceId, "vault", id);
  // Existence is checked before permission, so an unknown id answers 404 to everyone.
  if (!entry || !entry->is_object()) throw HttpError(404, "not_found");
  if (!mayEdit(m, *entry)) {
    throw HttpError(403, "forbidden", "Only its creator or an admin can change this entry.");
  }
  return *entry;
}

void registerVaultRoutes(Router& router, Services& s) {
  router.get("/api/vault", [&s](Request& r) {
    Member m = requireMember(s, r);
    // Lists the public records only; values stay in vault_values and are never read here.
    return jsonResponse({{"entries", listRecords(s, m.workspaceId, "vault")}});
  });

  router.post("/api/vault", [&s](Request& r) {
    Member m = requireMember(s, r);
    Json body = r.jsonObject();
    // A missing name becomes "" and fails vaultNameProblem with invalid_name.
    std::string name = optionalString(body, "name").value_or("");
    if (std::string problem = vaultNameProblem(name); !problem.empty()) {
      throw HttpError(400, problem);
    }
    std::string value = checkedValue(body);
    std::string note = checkedNote(body);
    // Entries ask for approval unless the body sets ask to false.
    bool ask = optionalBool(body, "ask").value_or(true);
    Json botIds = checkedBotIds(s, m.workspaceId, body);
    Json entry = {{"id", randomId("vlt_")},
                  {"name", name},
                  {"note", note},
                  {"ask", ask},
                  {"botIds", botIds},
                  {"createdBy", m.personId},
                  {"createdAt", isoTime(s.now())},
                  {"lastUsedAt", nullptr},
                  {"lastUsedBy", nullptr}};
    // Uniqueness and the limit are checked on the list read inside the transaction, before either
    // write, so a refused POST throws before storing anything.
    s.db->transaction([&] {
      auto entries = listRecords(s, m.workspaceId, "vault");
      if (std::any_of(entries.begin(), entries.end(),
                      [&name](const Json& e) { return e.value("name", "") == name; })) {
        throw HttpError(409, "name_taken");
      }
      // With 100 entries already, size 100 >= kVaultLimit gives 409; a duplicate name at the limit
      // reports name_taken instead, since that check runs first.
      if (entries.size() >= kVaultLimit) {
        throw HttpError(409, "limit_reached", "A workspace has at most 100 vault entries.");
      }
      storeVaultValue(s, m.workspaceId, entry["id"].get<std::string>(), value);
      putRecord(s, m.workspaceId, "vault", entry, false);
      return true;
    });
    // Reached only after the transaction returns; a check that throws sends no event.
    s.hub.publish(m.workspaceId, events::vaultChanged());
    return jsonResponse({{"entry", entry}}, 201);
  });

  router.patch("/api/vault/:entry", [&s](Request& r) {
    Member m = requireMember(s, r);
    // The entry is loaded and permission is checked before the body is read; name, id and
    // createdBy are never taken from the body.
    Json entry = entryOrThrow(s, m, r.param("entry"));
    Json body = r.jsonObject();
    std::optional<std::string> value;
    // Each field changes only when present, and every present field is validated before the
    // transaction, so one bad field leaves both the entry and its value as they were.
    if (body.contains("value")) value = checkedValue(body);
    if (body.contains("note")) entry["note"] = checkedNote(body);
    if (auto ask = optionalBool(body, "ask")) entry["ask"] = *ask;
    if (body.contains("botIds")) entry["botIds"] = checkedBotIds(s, m.workspaceId, body);
    std::string id = entry["id"].get<std::string>();
    s.db->transaction([&] {
      if (value) storeVaultValue(s, m.workspaceId, id, *value);
      putRecord(s, m.workspaceId, "vault", entry, false);
      return true;
    });
    s.hub.publish(m.workspaceId, events::vaultChanged());
    return jsonResponse({{"entry", entry}});
  });

  router.del("/api/vault/:entry", [&s](Request& r) {
    Member m = requireMember(s, r);
    Json entry = entryOrThrow(s, m, r.param("entry"));
    std::string id = entry["id"].get<std::string>();
    s.db->transaction([&] {
      // The sealed value and the public record are removed together in one transaction.
      s.db->execute("DELETE FROM vault_values WHERE workspace_id = ? AND entry_id = ?",
                    {m.workspaceId, id});
      deleteRecord(s, m.workspaceId, "vault", id);
      return true;
    });
    s.hub.publish(m.workspaceId, events::vaultChanged());
    return jsonResponse(Json::object());
  });
}

}  // namespace

Area vaultArea(Services& s) {
  Area area;
  area.name = "vault";
  area.migrations = vaultMigrations();
  // The table's migration (version 1) comes before the approvals migration (version 2) from
  // vault_use.
  for (auto& step : vaultUseMigrations()) area.migrations.push_back(std::move(step));
  // Runs settleVaultApprovals as a recurring job; the job's integer argument is ignored.
  area.jobs.push_back({"vault approvals", 1000, [&s](int64_t) { settleVaultApprovals(s); }});
  area.routes = [&s](Router& router) { registerVaultRoutes(router, s); };
  return area;
}

}  // namespace murra::cloud
