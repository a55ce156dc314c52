// The memories area: its table, the store functions and GET/POST /api/bots/{id}/memories and
// DELETE /api/memories/{id}.
#include "areas/memories/memories.h"

#include <algorithm>

#include "areas/auth/access.h"
#include "areas/chats/chat_store.h"
#include "areas/memories/remember.h"
#include "areas/records/records.h"
#include "core/crypto.h"
#include "core/text.h"
#include "events/events.h"

namespace murra::cloud {

namespace {

// One migration, version 1 of "memories", creates the table. The whole record is kept as JSON in
// body, while text, bot_id and owner_id are copied into columns for filtering, and a NULL owner_id
// marks a team memory. The index serves the newest-first reads per bot, with seq breaking ties
// between memories created in the same instant.
std::vector<Migration> memoryMigrations() {
  return {{"memories", 1, R"SQL(
CREATE TABLE memories (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  workspace_id TEXT NOT NULL,
  id TEXT NOT NULL,
  bot_id TEXT NOT NULL,
  owner_id TEXT,
  text TEXT NOT NULL,
  body TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  UNIQUE (workspace_id, id)
);
CREATE INDEX memories_by_bot ON memories (workspace_id, bot_id, created_at DESC, seq DESC);
)SQL"}};
}

// Sends "memory.changed" for the bot: a team memory (empty owner) goes to the whole workspace, a
// private one only to its owner, so other members never hear that it changed.
void announce(Services& s, const std::string& workspaceId, const std::string& botId,
              const std::string& ownerId) {
  if (ownerId.empty()) {
    s.hub.publish(workspaceId, events::memoryChanged(botId));
  } else {
    s.hub.publishTo(workspaceId, {ownerId}, events::memoryChanged(botId));
  }
}

// Turns the empty owner into SQL NULL, which every "owner_id IS NULL" test relies on to find team
// memories.
DbValue ownerValue(const std::string& ownerId) {
  if (ownerId.empty()) return nullptr;
  return ownerId;
}

// Upsert keyed by (workspace_id, id): a record whose id already exists replaces every column of
// the old row, so seeding with a fixed id overwrites instead of failing. The createdAt argument,
// not the record's createdAt text, decides the ordering.
void store(Services& s, const std::string& workspaceId, const std::string& botId,
           const std::string& ownerId, const Json& record, int64_t createdAt) {
  s.db->execute(
      "INSERT INTO memories (workspace_id, id, bot_id, owner_id, text, body, created_at)"
      " VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (workspace_id, id) DO UPDATE SET"
      " bot_id = excluded.bot_id, owner_id = excluded.owner_id, text = excluded.text,"
      " body = excluded.body, created_at = excluded.created_at",
      {workspaceId, record["id"].get<std::string>(), botId, ownerValue(ownerId),
       record["text"].get<std::string>(), record.dump(), createdAt});
}

// Turns stored bodies back into JSON. A body that does not parse to an object is dropped instead
// of throwing, so one bad row leaves the rest of the list intact.
std::vector<Json> bodies(const std::vector<DbRow>& rows) {
  std::vector<Json> out;
  for (const auto& row : rows) {
    Json record = Json::parse(row.text(0), nullptr, false);
    if (record.is_object()) out.push_back(std::move(record));
  }
  return out;
}

// Answers 404 both when the bot record is missing and when its body did not parse to an object.
void requireBot(Services& s, const std::string& workspaceId, const std::string& botId) {
  auto bot = getRecord(s, workspaceId, "bot", botId);
  if (!bot || !bot->is_object()) throw HttpError(404, "not_found");
}

void registerMemoryRoutes(Router& router, Services& s) {
  // Lists the team memories together with the caller's own private ones.
  router.get("/api/bots/:bot/memories", [&s](Request& r) {
    Member m = requireMember(s, r);
    requireBot(s, m.workspaceId, r.param("bot"));
    return jsonResponse(
        {{"memories", visibleMemories(s, m.workspaceId, r.param("bot"), m.personId)}});
  });

  router.post("/api/bots/:bot/memories", [&s](Request& r) {
    Member m = requireMember(s, r);
    Json body = r.jsonObject();
    requireBot(s, m.workspaceId, r.param("bot"));
    // Privacy is opt-in; when it is set, the person who posts becomes the owner. The text is
    // checked for length inside addMemory.
    bool isPrivate = optionalBool(body, "private").value_or(false);
    Json memory = addMemory(s, m.workspaceId,
                            {r.param("bot"),
                             requiredString(body, "text"),
                             isPrivate ? m.personId : std::string(),
                             {{"kind", "person"}, {"id", m.personId}},
                             nullptr});
    return jsonResponse({{"memory", memory}}, 201);
  });

  router.del("/api/memories/:memory", [&s](Request& r) {
    Member m = requireMember(s, r);
    // Because of the owner filter, another person's private memory answers 404 exactly like a
    // missing one. The bot and the owner are read before the delete because the row is gone
    // afterwards and announce needs both.
    auto row = s.db->queryOne(
        "SELECT bot_id, owner_id FROM memories WHERE workspace_id = ? AND id = ?"
        " AND (owner_id IS NULL OR owner_id = ?)",
        {m.workspaceId, r.param("memory"), m.personId});
    if (!row) throw HttpError(404, "not_found");
    std::string ownerId = row->isNull(1) ? std::string() : row->text(1);
    s.db->execute("DELETE FROM memories WHERE workspace_id = ? AND id = ?",
                  {m.workspaceId, r.param("memory")});
    announce(s, m.workspaceId, row->text(0), ownerId);
    return jsonResponse(Json::object());
  });
}

}  // namespace

// Reduces a chat record to id, kind and a plain title. Any kind other than "group" becomes "bot".
// An object title yields its "de" entry, so {"de":"Planung","en":"Planning"} gives "Planung", and
// any other title gives "".
Json memoryChat(const Json& chat) {
  std::string kind = chat.value("kind", std::string()) == "group" ? "group" : "bot";
  const Json& title = chat.value("title", Json());
  std::string plain = title.is_string()   ? title.get<std::string>()
                      : title.is_object() ? title.value("de", std::string())
                                          : std::string();
  return {{"id", chat.value("id", std::string())}, {"kind", kind}, {"title", plain}};
}

Json addMemory(Services& s, const std::string& workspaceId, const NewMemory& memory) {
  std::string text = trim(memory.text);
  // Length counts the UTF-8 characters of the trimmed text, so "  hi  " counts as 2 and passes,
  // while "a" fails.
  long length = utf8Length(text);
  if (length < 2 || length > 500) invalidField("text", "must have 2 to 500 characters");
  int64_t now = s.now();
  // The private flag follows from ownerId. addedBy falls back to the bot when the caller gives no
  // object.
  Json record = {{"id", randomId("mem_")},
                 {"text", text},
                 {"private", !memory.ownerId.empty()},
                 {"addedBy", memory.addedBy.is_object() ? memory.addedBy : Json{{"kind", "bot"}}},
                 {"createdAt", isoTime(now)}};
  if (memory.chat.is_object()) record["chat"] = memory.chat;
  // Counting and inserting in one transaction keeps the limit check and the write together. The
  // count covers team and private memories alike, so every person's private memories use up the
  // same 200 slots of the bot.
  bool kept = s.db->transaction([&] {
    auto count =
        s.db->queryOne("SELECT COUNT(*) FROM memories WHERE workspace_id = ? AND bot_id = ?",
                       {workspaceId, memory.botId});
    if (count && count->integer(0) >= kMaxMemoriesPerBot) return false;
    store(s, workspaceId, memory.botId, memory.ownerId, record, now);
    return true;
  });
  if (!kept) {
    throw HttpError(409, "limit_reached", "The bot keeps at most 200 memories.");
  }
  // Announced only after the transaction has committed and kept the memory, so a refused memory is
  // never announced.
  announce(s, workspaceId, memory.botId, memory.ownerId);
  return record;
}

std::vector<Json> visibleMemories(Services& s, const std::string& workspaceId,
                                  const std::string& botId, const std::string& personId) {
  return bodies(
      s.db->query("SELECT body FROM memories WHERE workspace_id = ? AND bot_id = ?"
                  " AND (owner_id IS NULL OR owner_id = ?) ORDER BY created_at DESC, seq DESC",
                  {workspaceId, botId, personId}));
}

std::vector<std::string> memoryFacts(Services& s, const std::string& workspaceId,
                                     const std::string& botId, const Json& chat,
                                     std::size_t budgetChars) {
  // Private memories only in the direct chat of their person with this bot.
  std::string person = "-";
  // Private memories are unlocked only in a chat of kind "bot" whose audience is exactly one
  // person. In a group, or in a bot chat seen by everyone or by several people, person stays "-",
  // so the owner test compares against that placeholder and the rows with a NULL owner are what
  // match.
  if (chat.value("kind", std::string()) == "bot") {
    auto audience = recordAudience(s, workspaceId, "chat", chat);
    if (!audience.everyone && audience.people.size() == 1) person = audience.people.front();
  }
  std::vector<std::string> facts;
  std::size_t used = 0;
  for (auto& row :
       s.db->query("SELECT text FROM memories WHERE workspace_id = ? AND bot_id = ?"
                   " AND (owner_id IS NULL OR owner_id = ?) ORDER BY created_at DESC, seq DESC",
                   {workspaceId, botId, person})) {
    std::string text = row.text(0);
    auto length = static_cast<std::size_t>(std::max(0L, utf8Length(text)));
    // Stops at the first memory that does not fit instead of skipping it. With a budget of 100 and
    // texts of 60, 50 and 10 characters, only the 60 is kept: 60 + 50 exceeds 100 and the loop
    // ends before it reaches the 10.
    if (used + length > budgetChars) break;
    used += length;
    facts.push_back(std::move(text));
  }
  return facts;
}

// Stores the text as given, with no trimming, no length range and no per-bot count. A given id and
// createdAt are kept, so a seeded memory with an existing id replaces that memory.
void seedMemory(Services& s, const std::string& workspaceId, const Json& record) {
  std::string botId = requiredString(record, "botId");
  std::string text = requiredString(record, "text");
  std::string ownerId = optionalString(record, "ownerId").value_or("");
  int64_t now = s.now();
  Json stored = {{"id", optionalString(record, "id").value_or(randomId("mem_"))},
                 {"text", text},
                 {"private", !ownerId.empty()},
                 {"addedBy", record.value("addedBy", Json{{"kind", "bot"}})},
                 {"createdAt", optionalString(record, "createdAt").value_or(isoTime(now))}};
  if (record.contains("chat") && record["chat"].is_object()) stored["chat"] = record["chat"];
  int64_t createdAt = now;
  // The column takes the parsed given time, so ordering follows it, while the body keeps the given
  // string unchanged.
  if (auto given = optionalString(record, "createdAt")) createdAt = parseIsoTime(*given);
  store(s, workspaceId, botId, ownerId, stored, createdAt);
  announce(s, workspaceId, botId, ownerId);
}

// Removes team and private memories alike and sends no announcement.
void deleteBotMemories(Services& s, const std::string& workspaceId, const std::string& botId) {
  s.db->execute("DELETE FROM memories WHERE workspace_id = ? AND bot_id = ?", {workspaceId, botId});
}

Area memoriesArea(Services& s) {
  Area area;
  area.name = "memories";
  area.migrations = memoryMigrations();
  area.routes = [&s](Router& router) { registerMemoryRoutes(router, s); };
  // Creating the area also adds the remember tool to the reply tools.
  replyTools(s).add(rememberTool());
  return area;
}

}  // namespace murra::cloud
