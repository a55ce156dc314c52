// The follow-ups area: its table, GET /api/bots/{id}/followups, DELETE /api/followups/{id}
// and the timer on the shared ticker.
#include "areas/followups/followups.h"

#include <iostream>

#include "areas/auth/access.h"
#include "areas/chats/chat_store.h"
#include "areas/followups/follow_up_tool.h"
#include "areas/records/records.h"
#include "areas/replies/replies.h"
#include "core/crypto.h"
#include "core/text.h"
#include "events/events.h"

namespace murra::cloud {

namespace {

constexpr int64_t kYearMs = int64_t{366} * 86400 * 1000;
// At most 200 follow-ups fire per tick; the rest stay in the table and, because the query orders
// by due_at, the oldest go first on the next tick.
constexpr int kFiredPerTick = 200;

std::vector<Migration> followUpMigrations() {
  // followups_by_due serves the timer's scan of due rows, and followups_by_bot serves the per-bot
  // listing and count.
  return {{"followups", 1, R"SQL(
CREATE TABLE followups (
  workspace_id TEXT NOT NULL,
  id TEXT NOT NULL,
  bot_id TEXT NOT NULL,
  chat_id TEXT NOT NULL,
  note TEXT NOT NULL,
  due_at INTEGER NOT NULL,
  PRIMARY KEY (workspace_id, id)
);
CREATE INDEX followups_by_due ON followups (due_at);
CREATE INDEX followups_by_bot ON followups (workspace_id, bot_id, due_at);
)SQL"}};
}

// One record shape serves the API, the tool and seeding. dueAt is given as ISO text here, while
// the table keeps milliseconds.
Json record(const std::string& id, const std::string& botId, const std::string& chatId,
            const std::string& note, int64_t dueAt) {
  return {
      {"id", id}, {"botId", botId}, {"chatId", chatId}, {"note", note}, {"dueAt", isoTime(dueAt)}};
}

void store(Services& s, const std::string& workspaceId, const Json& r, int64_t dueAt) {
  // INSERT OR REPLACE means a seed that reuses an id overwrites the existing follow-up instead of
  // failing.
  s.db->execute(
      "INSERT OR REPLACE INTO followups (workspace_id, id, bot_id, chat_id, note, due_at)"
      " VALUES (?, ?, ?, ?, ?, ?)",
      {workspaceId, r["id"].get<std::string>(), r["botId"].get<std::string>(),
       r["chatId"].get<std::string>(), r["note"].get<std::string>(), dueAt});
}

void announce(Services& s, const std::string& workspaceId, const std::string& chatId,
              const std::string& botId) {
  announceToChat(s, workspaceId, chatId, events::followupChanged(botId));
}

void registerFollowUpRoutes(Router& router, Services& s) {
  router.get("/api/bots/:bot/followups", [&s](Request& r) {
    Member m = requireMember(s, r);
    auto bot = getRecord(s, m.workspaceId, "bot", r.param("bot"));
    // An unknown bot answers 404 even when follow-ups with its id remain in the table.
    if (!bot || !bot->is_object()) throw HttpError(404, "not_found");
    Json list = Json::array();
    for (auto& row :
         s.db->query("SELECT id, chat_id, note, due_at FROM followups WHERE workspace_id = ?"
                     " AND bot_id = ? ORDER BY due_at, id",
                     {m.workspaceId, r.param("bot")})) {
      // Follow-ups in chats this member cannot see are skipped, so two members may get different
      // lists for one bot.
      if (!visibleChat(s, m.workspaceId, row.text(1), m.personId)) continue;
      list.push_back(record(row.text(0), r.param("bot"), row.text(1), row.text(2), row.integer(3)));
    }
    return jsonResponse({{"followups", list}});
  });

  router.del("/api/followups/:followup", [&s](Request& r) {
    Member m = requireMember(s, r);
    auto row =
        s.db->queryOne("SELECT bot_id, chat_id FROM followups WHERE workspace_id = ? AND id = ?",
                       {m.workspaceId, r.param("followup")});
    // A follow-up in a chat the member cannot see answers the same 404 as a missing one.
    if (!row || !visibleChat(s, m.workspaceId, row->text(1), m.personId)) {
      throw HttpError(404, "not_found");
    }
    s.db->execute("DELETE FROM followups WHERE workspace_id = ? AND id = ?",
                  {m.workspaceId, r.param("followup")});
    // bot and chat were read before the delete, so the announcement can still name them.
    announce(s, m.workspaceId, row->text(1), row->text(0));
    return jsonResponse(Json::object());
  });
}

}  // namespace

Json addFollowUp(Services& s, const std::string& workspaceId, const std::string& botId,
                 const std::string& chatId, const std::string& note, int64_t dueAtMs) {
  std::string text = trim(note);
  // Length is counted in UTF-8 characters after trimming, so 500 multi-byte characters pass the
  // check.
  long length = utf8Length(text);
  if (length < 1 || length > 500) invalidField("note", "must have 1 to 500 characters");
  int64_t now = s.now();
  // The due time must be strictly after now and at most 366 days ahead; a time equal to now is
  // refused.
  if (dueAtMs <= now || dueAtMs > now + kYearMs) {
    invalidField("dueAt", "must lie in the future and within a year");
  }
  Json r = record(randomId("fu_"), botId, chatId, text, dueAtMs);
  // The count and the insert share one transaction. Every row of the bot counts, since fired ones
  // have already been deleted; a false answer means the limit was hit and nothing was stored.
  bool kept = s.db->transaction([&] {
    auto open =
        s.db->queryOne("SELECT COUNT(*) FROM followups WHERE workspace_id = ? AND bot_id = ?",
                       {workspaceId, botId});
    if (open && open->integer(0) >= kMaxOpenFollowUpsPerBot) return false;
    store(s, workspaceId, r, dueAtMs);
    return true;
  });
  if (!kept) throw HttpError(409, "limit_reached", "The bot has 50 open follow-ups.");
  // The announcement goes out only after the row was kept.
  announce(s, workspaceId, chatId, botId);
  return r;
}

void seedFollowUp(Services& s, const std::string& workspaceId, const Json& given, bool announceIt) {
  std::string botId = requiredString(given, "botId");
  std::string chatId = requiredString(given, "chatId");
  int64_t dueAt = parseIsoTime(requiredString(given, "dueAt"));
  // parseIsoTime answering 0 is taken as failure, so a time at the epoch itself is refused too.
  if (dueAt == 0) invalidField("dueAt", "must be an ISO timestamp");
  // Unlike addFollowUp, seeding checks neither note length, due time nor the per-bot limit, and it
  // may reuse a given id.
  Json r = record(optionalString(given, "id").value_or(randomId("fu_")), botId, chatId,
                  optionalString(given, "note").value_or("Nachfassen"), dueAt);
  store(s, workspaceId, r, dueAt);
  if (announceIt) announce(s, workspaceId, chatId, botId);
}

void deleteChatFollowUps(Services& s, const std::string& workspaceId, const std::string& chatId) {
  // No announcement here; the caller is deleting the chat or bot itself.
  s.db->execute("DELETE FROM followups WHERE workspace_id = ? AND chat_id = ?",
                {workspaceId, chatId});
}

void deleteBotFollowUps(Services& s, const std::string& workspaceId, const std::string& botId) {
  s.db->execute("DELETE FROM followups WHERE workspace_id = ? AND bot_id = ?",
                {workspaceId, botId});
}

int fireDueFollowUps(Services& s, int64_t nowMs) {
  int fired = 0;
  for (auto& row :
       s.db->query("SELECT workspace_id, id, bot_id, chat_id, note FROM followups WHERE due_at <= ?"
                   " ORDER BY due_at LIMIT ?",
                   {nowMs, int64_t{kFiredPerTick}})) {
    std::string workspaceId = row.text(0);
    std::string botId = row.text(2);
    std::string chatId = row.text(3);
    std::string note = row.text(4);
    // Taken out first, so a fault below can never make it fire twice.
    if (s.db->execute("DELETE FROM followups WHERE workspace_id = ? AND id = ?",
                      {workspaceId, row.text(1)}) != 1) {
      continue;
    }
    // A follow-up whose chat or bot no longer exists has already been deleted above, so it
    // disappears silently.
    if (!getRecord(s, workspaceId, "chat", chatId) || !getRecord(s, workspaceId, "bot", botId)) {
      continue;
    }
    // The visible system message comes first, then the change event, then the reply engine gets
    // the note as a new turn for the bot.
    appendMessage(s, workspaceId,
                  {{"chatId", chatId},
                   {"author", "system"},
                   {"kind", "followup"},
                   {"botId", botId},
                   {"note", note}});
    announce(s, workspaceId, chatId, botId);
    replyEngine(s).enqueue(
        {workspaceId, chatId, botId, "A follow-up you set for this chat is due now: " + note});
    // Only follow-ups that reached a live chat are counted.
    ++fired;
  }
  return fired;
}

Area followupsArea(Services& s) {
  Area area;
  area.name = "followups";
  area.migrations = followUpMigrations();
  area.routes = [&s](Router& router) { registerFollowUpRoutes(router, s); };
  // The tool is added to the reply tools when the area is built, not when it starts.
  replyTools(s).add(followUpTool());
  area.jobs.push_back({"followups", 1000, [&s](int64_t nowMs) {
                         int fired = fireDueFollowUps(s, nowMs);
                         // The log line is written only on ticks that fired something.
                         if (fired > 0) {
                           std::cerr << "murra-cloud: " << fired << " follow-up(s) fired"
                                     << std::endl;
                         }
                       }});
  return area;
}

}  // namespace murra::cloud
