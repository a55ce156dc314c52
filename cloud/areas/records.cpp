/*
 * Keeps every kind of workspace record (bots, chats, messages and the others in kinds()) as JSON
 * bodies in one table, with a few values pulled out into columns for querying: chat, sort time,
 * approval id and audience. putRecord works out who may see a record before writing it, stores
 * that audience with the row and announces the matching event to the same audience. A message's
 * audience is copied from its chat's row when the message is written, so it depends on the chat
 * being stored first. The bootstrap part reads back only the rows whose audience includes the
 * member and splices the stored bodies straight into the answer.
 */
#include "areas/records.h"

#include <algorithm>
#include <map>
#include <span>
#include <string_view>
#include <unordered_map>

#include "areas/access.h"
#include "areas/areas.h"
#include "areas/bootstrap_answer.h"
#include "core/json_limits.h"
#include "core/text.h"

namespace murra::cloud {

namespace {

// For each kind: the bootstrap list it fills and how a stored record of it is announced.
struct KindInfo {
  const char* listKey;     // key of the bootstrap answer
  const char* eventType;   // event announcing a stored record ("" for none)
  const char* eventField;  // member of the event that holds the record ("" for none)
};

// The map iterates alphabetically by kind, and the bootstrap adds its lists in that order. "key"
// announces a bare "refresh" and "vault" a bare "vault.changed", with no record attached, because
// their eventField is empty.
const std::map<std::string, KindInfo>& kinds() {
  static const std::map<std::string, KindInfo> table = {
      {"bot", {"bots", "bot.updated", "bot"}},
      {"chat", {"chats", "chat.created", "chat"}},
      {"message", {"messages", "message.created", "message"}},
      {"call", {"calls", "call.updated", "call"}},
      {"routine", {"routines", "routine.updated", "routine"}},
      {"computer", {"computers", "computer.updated", "computer"}},
      {"key", {"keys", "refresh", ""}},
      {"vault", {"vault", "vault.changed", ""}},
  };
  return table;
}

// Integer values are converted with isoTime, so a sentAt given either as text or as a number fills
// sort_at with text.
std::string textOrEmpty(const Json& record, const char* key) {
  auto it = record.find(key);
  if (it == record.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return isoTime(it->get<int64_t>());
  return {};
}

// NULL means visible to all. Otherwise the column holds a JSON array of person ids that the
// json_each filters search, so an empty array matches nobody.
std::optional<std::string> audienceColumn(const Audience& audience) {
  if (audience.everyone) return std::nullopt;
  return dumpJson(Json(audience.people));
}

}  // namespace

// Version 4 runs once and removes the messages whose chat row no longer exists in the same
// workspace.
std::vector<Migration> recordMigrations() {
  return {{"records", 1, R"SQL(
CREATE TABLE records (
  workspace_id TEXT NOT NULL,
  kind TEXT NOT NULL,
  id TEXT NOT NULL,
  body TEXT NOT NULL,
  chat_id TEXT,
  sort_at TEXT NOT NULL DEFAULT '',
  audience TEXT,
  approval_id TEXT,
  updated_at INTEGER NOT NULL,
  PRIMARY KEY (workspace_id, kind, id)
);
CREATE INDEX records_by_chat ON records (workspace_id, kind, chat_id, sort_at);
CREATE INDEX records_by_approval ON records (workspace_id, approval_id) WHERE approval_id IS NOT NULL;
)SQL"},
          // Newest first per chat, as the bootstrap reads them (no sorting of the partition).
          {"records", 2, R"SQL(
CREATE INDEX records_recent ON records (workspace_id, kind, chat_id, sort_at DESC, id DESC);
)SQL"},
          // Newest first across a workspace, as the bootstrap gathers the recent messages.
          {"records", 3, R"SQL(
CREATE INDEX records_newest ON records (workspace_id, kind, sort_at DESC, id DESC);
)SQL"},
          // Messages whose chat was already gone when they were written (replies that went on
          // after their chat was deleted) were stored for everyone; nobody may see them.
          {"records", 4, R"SQL(
DELETE FROM records WHERE kind = 'message' AND NOT EXISTS (SELECT 1 FROM records AS chat
  WHERE chat.workspace_id = records.workspace_id AND chat.kind = 'chat'
  AND chat.id = records.chat_id);
)SQL"}};
}

bool isRecordKind(const std::string& kind) { return kinds().contains(kind); }

Audience recordAudience(Services& s, const std::string& workspaceId, const std::string& kind,
                        const Json& record) {
  // A group chat is for everyone. Any other chat is for those listed members who are still members
  // of the workspace: members ["p1","p9"] with workspace members p1 and p2 give ["p1"]. Non-string
  // entries are dropped.
  if (kind == "chat") {
    if (record.value("kind", Json()).is_string() && record["kind"] == "group") return {true, {}};
    Audience audience;
    auto members = record.find("members");
    auto inWorkspace = memberIds(s, workspaceId);
    if (members != record.end() && members->is_array()) {
      for (const auto& m : *members) {
        if (m.is_string() && std::find(inWorkspace.begin(), inWorkspace.end(),
                                       m.get<std::string>()) != inWorkspace.end()) {
          audience.people.push_back(m.get<std::string>());
        }
      }
    }
    return audience;
  }
  if (kind == "message") {
    // A message is seen by whoever sees its chat; without the chat, by nobody.
    auto row = s.db->queryOne(
        "SELECT audience FROM records WHERE workspace_id = ? AND kind = 'chat' AND id = ?",
        {workspaceId, textOrEmpty(record, "chatId")});
    if (!row) return {};
    if (row->isNull(0)) return {true, {}};
    Json list = Json::parse(row->text(0), nullptr, false);
    Audience audience;
    if (list.is_array()) {
      for (const auto& id : list) {
        if (id.is_string()) audience.people.push_back(id.get<std::string>());
      }
    }
    return audience;
  }
  return {true, {}};
}

// When the audience names nobody, nothing is sent.
void announceTo(Services& s, const std::string& workspaceId, const Audience& audience,
                const Json& event) {
  if (audience.everyone) {
    s.hub.publish(workspaceId, event);
  } else if (!audience.people.empty()) {
    s.hub.publishTo(workspaceId, audience.people, event);
  }
}

void putRecord(Services& s, const std::string& workspaceId, const std::string& kind,
               const Json& record, bool announce) {
  // Fails before anything is written: 400 for an unknown kind, and invalidField for a non-object
  // or for an id that is missing, empty or not a string.
  auto info = kinds().find(kind);
  if (info == kinds().end()) throw HttpError(400, "invalid_request", "Unknown record kind.");
  if (!record.is_object()) invalidField("record", "must be an object");
  auto idIt = record.find("id");
  if (idIt == record.end() || !idIt->is_string() || idIt->get<std::string>().empty()) {
    invalidField("id", "must be a non-empty string");
  }
  std::string id = idIt->get<std::string>();
  // The audience is stored with the row so that readers can filter by it without parsing the body.
  auto audience = recordAudience(s, workspaceId, kind, record);
  // Only messages fill sort_at ("sentAt", else "at"), chat_id and approval_id. Other kinds keep ''
  // and NULLs, which is why the bootstrap orders them by rowid instead.
  std::string sortAt = kind == "message" ? textOrEmpty(record, "sentAt") : std::string();
  if (kind == "message" && sortAt.empty()) sortAt = textOrEmpty(record, "at");
  std::optional<std::string> chatId;
  if (kind == "message") chatId = textOrEmpty(record, "chatId");
  std::optional<std::string> approvalId;
  if (kind == "message" && record.contains("approvalId") && record["approvalId"].is_string()) {
    approvalId = record["approvalId"].get<std::string>();
  }
  auto toValue = [](const std::optional<std::string>& v) -> DbValue {
    if (v) return *v;
    return nullptr;
  };
  // On conflict the derived columns are rewritten along with the body, so an updated record never
  // keeps stale chat, sort, audience or approval columns.
  s.db->execute(
      "INSERT INTO records (workspace_id, kind, id, body, chat_id, sort_at, audience,"
      " approval_id, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"
      " ON CONFLICT (workspace_id, kind, id) DO UPDATE SET body = excluded.body,"
      " chat_id = excluded.chat_id, sort_at = excluded.sort_at, audience = excluded.audience,"
      " approval_id = excluded.approval_id, updated_at = excluded.updated_at",
      {workspaceId, kind, id, dumpJson(record), toValue(chatId), sortAt,
       toValue(audienceColumn(audience)), toValue(approvalId), s.now()});
  if (!announce) return;
  Json event = {{"type", info->second.eventType}};
  // eventField is a C string, and a NUL first character means the kind announces no record body.
  if (*info->second.eventField) event[info->second.eventField] = record;
  announceTo(s, workspaceId, audience, event);
}

std::optional<Json> getRecord(Services& s, const std::string& workspaceId, const std::string& kind,
                              const std::string& id) {
  auto row =
      s.db->queryOne("SELECT body FROM records WHERE workspace_id = ? AND kind = ? AND id = ?",
                     {workspaceId, kind, id});
  if (!row) return std::nullopt;
  // A body that fails to parse comes back as a discarded JSON value rather than nullopt, which is
  // why callers such as the bot checks test is_object.
  return Json::parse(row->text(0), nullptr, false);
}

std::optional<Json> messageByApproval(Services& s, const std::string& workspaceId,
                                      const std::string& approvalId) {
  // Matches the partial approval index. The kind test keeps the lookup to messages.
  auto row = s.db->queryOne(
      "SELECT body FROM records WHERE workspace_id = ? AND approval_id = ? AND kind = 'message'",
      {workspaceId, approvalId});
  if (!row) return std::nullopt;
  return Json::parse(row->text(0), nullptr, false);
}

bool deleteRecord(Services& s, const std::string& workspaceId, const std::string& kind,
                  const std::string& id) {
  // True only when a row was actually removed.
  return s.db->execute("DELETE FROM records WHERE workspace_id = ? AND kind = ? AND id = ?",
                       {workspaceId, kind, id}) > 0;
}

std::vector<std::pair<std::string, std::vector<std::string>>> deletePersonalChats(
    Services& s, const std::string& workspaceId, const std::string& personId) {
  std::vector<std::pair<std::string, std::vector<std::string>>> deleted;
  // Takes the non-group chats whose stored audience contains the person; group chats have a NULL
  // audience and are excluded. Each chat's messages are deleted before the chat, and each chat id
  // is returned with the audience it had before deletion.
  auto rows = s.db->query(
      "SELECT id, audience FROM records WHERE workspace_id = ? AND kind = 'chat'"
      " AND audience IS NOT NULL AND EXISTS (SELECT 1 FROM json_each(records.audience)"
      " WHERE value = ?)",
      {workspaceId, personId});
  for (auto& row : rows) {
    std::string chatId = row.text(0);
    Json list = Json::parse(row.text(1), nullptr, false);
    std::vector<std::string> audience;
    if (list.is_array()) audience = list.get<std::vector<std::string>>();
    s.db->execute("DELETE FROM records WHERE workspace_id = ? AND kind = 'message' AND chat_id = ?",
                  {workspaceId, chatId});
    s.db->execute("DELETE FROM records WHERE workspace_id = ? AND kind = 'chat' AND id = ?",
                  {workspaceId, chatId});
    deleted.emplace_back(chatId, std::move(audience));
  }
  return deleted;
}

void addRecordBootstrap(Services& s) {
  s.bootstrapParts.push_back([&s](const Member& m, BootstrapAnswer& answer) {
    // The same visibility rule as the stored audience: a NULL audience, or a JSON array that
    // contains the member.
    const char* visible =
        " AND (audience IS NULL OR EXISTS (SELECT 1 FROM json_each(records.audience)"
        " WHERE value = ?))";
    // Stored bodies are spliced into the answer as they are: no parsing, no copies per row.
    for (const auto& [kind, info] : kinds()) {
      // Messages are left out here and gathered per chat below.
      if (kind == "message") continue;
      std::string joined;
      // Upserts update rows in place, so rowid keeps the order in which records were first
      // inserted. Bodies are joined with commas as raw JSON text.
      s.db->eachRowText(
          std::string("SELECT body FROM records WHERE workspace_id = ? AND kind = ?") + visible +
              " ORDER BY rowid",
          {m.workspaceId, kind, m.personId}, [&](std::span<const std::string_view> row) {
            if (!joined.empty()) joined += ',';
            joined += row[0];
          });
      answer.addJoinedList(info.listKey, std::move(joined));
    }
    // The newest messages of every chat in one pass over the workspace's messages, newest
    // first (counted per chat as they come); the answer lists them oldest first. Bodies are
    // gathered in one buffer and copied once more in reverse, with no allocation per row.
    const auto perChat = static_cast<std::size_t>(s.settings.recentMessagesPerChat);
    std::unordered_map<std::string, std::size_t> seenPerChat;
    std::string chatKey;
    std::string newestFirst;
    std::vector<std::pair<std::size_t, std::size_t>> kept;  // offset and length in newestFirst
    s.db->eachRowText(std::string("SELECT chat_id IS NULL, chat_id, body FROM records"
                                  " WHERE workspace_id = ? AND kind = 'message'") +
                          visible + " ORDER BY sort_at DESC, id DESC",
                      {m.workspaceId, m.personId}, [&](std::span<const std::string_view> row) {
                        // A missing chat id is a chat of its own, apart from an empty one.
                        chatKey.clear();
                        // row[0] is the text of "chat_id IS NULL". The leading byte keeps a NULL
                        // chat id and an empty-string chat id apart as separate keys.
                        chatKey.push_back(row[0] == "1" ? '\x02' : '\x01');
                        chatKey.append(row[1]);
                        // With perChat = 2 and a chat's messages arriving as m5, m4, m3 (newest
                        // first), m5 and m4 count 1 and 2 and are kept, while m3 counts 3 and is
                        // skipped. A perChat of 0 keeps nothing.
                        if (++seenPerChat[chatKey] > perChat) return;
                        // The row views are valid only inside the callback, so the body is copied
                        // into the shared buffer and remembered by its offset and length.
                        kept.emplace_back(newestFirst.size(), row[2].size());
                        newestFirst.append(row[2]);
                      });
    std::string joined;
    // Reserving one byte per kept body beyond the text covers the commas.
    joined.reserve(newestFirst.size() + kept.size());
    // Walking kept backwards turns the newest-first order into oldest first across the whole
    // workspace, so kept m5, m4 come out as m4,m5.
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
      if (!joined.empty()) joined += ',';
      joined.append(newestFirst, it->first, it->second);
    }
    answer.addJoinedList("messages", std::move(joined));
  });
}

}  // namespace murra::cloud
