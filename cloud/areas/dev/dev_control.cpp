// Test control, present only with --test-control: accounts, members, records and raw events
// are seeded here, the outbox is read back and the clock is moved. Without the switch none of
// these routes exists (404).
#include <regex>

#include "areas/auth/access.h"
#include "areas/followups/followups.h"
#include "areas/memories/memories.h"
#include "areas/records/records.h"
#include "areas/team/invites.h"
#include "areas/vault/vault.h"
#include "core/area.h"
#include "core/text.h"
#include "events/events.h"

namespace murra::cloud {

namespace {

// A vault entry may come with its `value`: sealed in the vault's table, never in the record.
void seedVaultEntry(Services& s, const std::string& workspaceId, Json record, bool announce) {
  // The value is taken out of the record before storing, so putRecord never sees it. A non-string
  // value, or one vaultValueProblem objects to, fails the whole request before anything is
  // written.
  std::optional<std::string> value;
  if (auto it = record.find("value"); it != record.end()) {
    if (!it->is_string() || !vaultValueProblem(it->get<std::string>()).empty()) {
      invalidField("value", "must be 4 to 8000 characters without a NUL character");
    }
    value = it->get<std::string>();
    record.erase(it);
  }
  // Record and sealed value are written inside one transaction, so the record and its value are
  // stored together.
  s.db->transaction([&] {
    putRecord(s, workspaceId, "vault", record, announce);
    if (value) storeVaultValue(s, workspaceId, record.value("id", ""), *value);
    return true;
  });
}

void registerDevRoutes(Router& router, Services& s) {
  // Repeat calls with a known email do not fail: when createAccount answers nothing, the existing
  // person is found by email and only a new session is issued.
  router.post("/dev/accounts", [&s](Request& r) {
    Json body = r.jsonObject();
    std::string email = toLower(trim(requiredString(body, "email")));
    std::string name =
        trim(optionalString(body, "name").value_or(email.substr(0, email.find('@'))));
    if (!looksLikeEmail(email)) invalidField("email", "must be an email address");
    if (name.empty()) invalidField("name", "must not be empty");
    std::string personId;
    std::string workspaceId;
    if (auto account = createAccount(s, email, name)) {
      personId = account->personId;
      workspaceId = account->workspaceId;
    } else {
      personId = *personByEmail(s, email);
      auto home = homeWorkspace(s, personId);
      // workspaceId stays empty when the person has no home workspace.
      workspaceId = home ? home->workspaceId : "";
    }
    std::string token = issueSession(s, personId, "Test");
    return jsonResponse({{"personId", personId}, {"workspaceId", workspaceId}, {"token", token}},
                        201);
  });

  // Adds a membership or changes its role. Only owner, admin and member are accepted, and an
  // unknown workspace or person answers 404. The refresh event tells connected clients to reload.
  router.post("/dev/members", [&s](Request& r) {
    Json body = r.jsonObject();
    std::string workspaceId = requiredString(body, "workspaceId");
    std::string personId = requiredString(body, "personId");
    std::string role = optionalString(body, "role").value_or("member");
    if (role != "owner" && role != "admin" && role != "member") invalidField("role", "is unknown");
    if (!workspaceRecord(s, workspaceId) || !findPerson(s, personId)) {
      throw HttpError(404, "not_found");
    }
    putMember(s, workspaceId, personId, role);
    s.hub.publish(workspaceId, events::refresh());
    return jsonResponse(Json::object());
  });

  router.post("/dev/records", [&s](Request& r) {
    Json body = r.jsonObject();
    std::string workspaceId = requiredString(body, "workspaceId");
    std::string kind = requiredString(body, "kind");
    if (!workspaceRecord(s, workspaceId)) {
      throw HttpError(404, "not_found");
    }
    // Many records of one kind at once (large seeded workspaces): one transaction, no events.
    if (auto list = body.find("records"); list != body.end()) {
      // Only plain record kinds and "followup" have a bulk path; invite and memory are refused
      // here with the same "must be a list" error.
      if (!list->is_array() || (!isRecordKind(kind) && kind != "followup")) {
        invalidField("records", "must be a list");
      }
      s.db->transaction([&] {
        for (const Json& item : *list) {
          if (kind == "followup") {
            seedFollowUp(s, workspaceId, item, false);
          } else if (kind == "vault") {
            seedVaultEntry(s, workspaceId, item, false);
          } else {
            putRecord(s, workspaceId, kind, item, false);
          }
        }
        return true;
      });
      // "stored" is the number of items given, each of which was written in the one transaction.
      return jsonResponse({{"stored", list->size()}}, 201);
    }
    const Json* record = optionalObject(body, "record");
    if (!record) invalidField("record", "is missing");
    // Single-record path: each special kind goes through its own seeding, which announces the
    // change, unlike the bulk path.
    if (kind == "invite") {
      seedInvite(s, workspaceId, *record);
    } else if (kind == "memory") {
      seedMemory(s, workspaceId, *record);
    } else if (kind == "followup") {
      seedFollowUp(s, workspaceId, *record);
    } else if (kind == "vault") {
      seedVaultEntry(s, workspaceId, *record, true);
    } else if (isRecordKind(kind)) {
      putRecord(s, workspaceId, kind, *record);
    } else {
      invalidField("kind", "is not a record kind");
    }
    return jsonResponse(Json::object(), 201);
  });

  // The event is sent as given, with no check of its shape beyond being an object. With a personId
  // only that person receives it; otherwise the whole workspace does.
  router.post("/dev/events", [&s](Request& r) {
    Json body = r.jsonObject();
    std::string workspaceId = requiredString(body, "workspaceId");
    const Json* event = optionalObject(body, "event");
    if (!event) invalidField("event", "is missing");
    if (auto person = optionalString(body, "personId")) {
      s.hub.publishTo(workspaceId, {*person}, *event);
    } else {
      s.hub.publish(workspaceId, *event);
    }
    return jsonResponse(Json::object());
  });

  router.get("/dev/outbox", [&s](Request& r) {
    auto it = r.query.find("email");
    if (it == r.query.end() || it->second.empty()) invalidField("email", "is missing");
    // Addresses are lowered and trimmed the same way as in /dev/accounts, so mixed-case queries
    // find the mail.
    auto mail = s.outbox.latest(toLower(trim(it->second)));
    if (!mail) throw HttpError(404, "not_found");
    // code is the first standalone run of exactly eight digits: "Your code is 12345678." gives
    // "12345678", while a nine-digit run has no word boundary after eight digits and is skipped.
    // Without a match, code is null.
    static const std::regex kCodePattern(R"(\b([0-9]{8})\b)");
    std::smatch match;
    Json code = nullptr;
    if (std::regex_search(mail->text, match, kCodePattern)) code = match[1].str();
    return jsonResponse({{"to", mail->to},
                         {"subject", mail->subject},
                         {"text", mail->text},
                         {"file", mail->file},
                         {"code", code}});
  });

  router.post("/dev/clock", [&s](Request& r) {
    Json body = r.jsonObject();
    auto offset = optionalNumber(body, "offsetSeconds");
    if (!offset) invalidField("offsetSeconds", "is missing");
    // The answer reports the total offset that clock.move returns and the clock's new time.
    int64_t total = s.clock.move(static_cast<int64_t>(*offset));
    s.ticker.wake();  // timers look at the new time at once
    return jsonResponse({{"offsetSeconds", total}, {"now", isoTime(s.now())}});
  });
}

}  // namespace

Area devArea(Services& s) {
  Area area;
  area.name = "dev";
  // Without testControl the area carries only its name and no routes, so every /dev path answers
  // 404.
  if (s.settings.testControl) {
    area.routes = [&s](Router& router) { registerDevRoutes(router, s); };
  }
  return area;
}

}  // namespace murra::cloud
