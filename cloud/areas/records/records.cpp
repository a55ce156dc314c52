#include "areas/records/records.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <span>
#include <string_view>

#include "areas/auth/access.h"
#include "areas/calls/calls.h"
#include "core/area.h"
#include "core/bootstrap_answer.h"
#include "core/counts_by_text.h"
#include "core/json_limits.h"
#include "core/text.h"
#include "events/events.h"

namespace murra::cloud {

namespace {

struct KindInfo {
  const char* listKey;                // key of the bootstrap answer
  Json (*announcement)(const Json&);  // the event announcing a stored record
};

const std::map<std::string, KindInfo>& kinds() {
  static const std::map<std::string, KindInfo> kKinds = {
      {"bot", {"bots", events::botUpdated}},
      {"chat", {"chats", events::chatCreated}},
      {"message", {"messages", events::messageCreated}},
      {"call", {"calls", events::callUpdated}},
      {"routine", {"routines", events::routineUpdated}},
      {"computer", {"computers", events::computerUpdated}},
      {"key", {"keys", [](const Json&) { return events::refresh(); }}},
      {"vault", {"vault", [](const Json&) { return events::vaultChanged(); }}},
  };
  return kKinds;
}

std::string textOrEmpty(const Json& record, const char* key) {
  auto it = record.find(key);
  if (it == record.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return isoTime(it->get<int64_t>());
  return {};
}

std::optional<std::string> audienceColumn(const Audience& audience) {
  if (audience.everyone) return std::nullopt;
  return dumpJson(Json(audience.people));
}

}  // namespace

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
)SQL"},
          // The bootstrap's pass over a workspace's messages, newest first, read from the index
          // alone (chat, audience and body included), with no table lookup per message; every
          // other kind in the order it was stored, without sorting the rows found; and the
          // pending approvals the timer looks for, without reading every message.
          {"records", 5, R"SQL(
CREATE INDEX records_messages_newest ON records
  (workspace_id, kind, sort_at DESC, id DESC, chat_id, audience, body) WHERE kind = 'message';
DROP INDEX records_newest;
CREATE INDEX records_in_order ON records (workspace_id, kind);
CREATE INDEX records_pending ON records (json_extract(body, '$.state'))
  WHERE kind = 'message' AND approval_id IS NOT NULL;
)SQL"}};
}

bool isRecordKind(const std::string& kind) { return kinds().contains(kind); }

Audience recordAudience(Services& s, const std::string& workspaceId, const std::string& kind,
                        const Json& record) {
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
  auto info = kinds().find(kind);
  if (info == kinds().end()) throw HttpError(400, "invalid_request", "Unknown record kind.");
  if (!record.is_object()) invalidField("record", "must be an object");
  auto idIt = record.find("id");
  if (idIt == record.end() || !idIt->is_string() || idIt->get<std::string>().empty()) {
    invalidField("id", "must be a non-empty string");
  }
  std::string id = idIt->get<std::string>();
  auto audience = recordAudience(s, workspaceId, kind, record);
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
  s.db->execute(
      "INSERT INTO records (workspace_id, kind, id, body, chat_id, sort_at, audience,"
      " approval_id, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"
      " ON CONFLICT (workspace_id, kind, id) DO UPDATE SET body = excluded.body,"
      " chat_id = excluded.chat_id, sort_at = excluded.sort_at, audience = excluded.audience,"
      " approval_id = excluded.approval_id, updated_at = excluded.updated_at",
      {workspaceId, kind, id, dumpJson(record), toValue(chatId), sortAt,
       toValue(audienceColumn(audience)), toValue(approvalId), s.now()});
  if (!announce) return;
  // A call's transcript has its own, narrower audience.
  if (kind == "call") return announceCall(s, workspaceId, record);
  announceTo(s, workspaceId, audience, info->second.announcement(record));
}

std::optional<Json> getRecord(Services& s, const std::string& workspaceId, const std::string& kind,
                              const std::string& id) {
  auto row =
      s.db->queryOne("SELECT body FROM records WHERE workspace_id = ? AND kind = ? AND id = ?",
                     {workspaceId, kind, id});
  if (!row) return std::nullopt;
  return Json::parse(row->text(0), nullptr, false);
}

std::optional<Json> messageByApproval(Services& s, const std::string& workspaceId,
                                      const std::string& approvalId) {
  auto row = s.db->queryOne(
      // `+kind`: by the approval's own index, never by one over all the workspace's messages.
      "SELECT body FROM records WHERE workspace_id = ? AND approval_id = ? AND +kind = 'message'",
      {workspaceId, approvalId});
  if (!row) return std::nullopt;
  return Json::parse(row->text(0), nullptr, false);
}

bool deleteRecord(Services& s, const std::string& workspaceId, const std::string& kind,
                  const std::string& id) {
  return s.db->execute("DELETE FROM records WHERE workspace_id = ? AND kind = ? AND id = ?",
                       {workspaceId, kind, id}) > 0;
}

namespace {

std::vector<Json> parsedBodies(const std::vector<DbRow>& rows) {
  std::vector<Json> out;
  for (const auto& row : rows) {
    Json record = Json::parse(row.text(0), nullptr, false);
    if (record.is_object()) out.push_back(std::move(record));
  }
  return out;
}

}  // namespace

std::vector<Json> listRecords(Services& s, const std::string& workspaceId,
                              const std::string& kind) {
  return parsedBodies(
      s.db->query("SELECT body FROM records WHERE workspace_id = ? AND kind = ? ORDER BY rowid",
                  {workspaceId, kind}));
}

std::vector<Json> recordsWhere(Services& s, const std::string& workspaceId, const std::string& kind,
                               const std::string& field, const std::string& value) {
  return parsedBodies(
      s.db->query("SELECT body FROM records WHERE workspace_id = ? AND kind = ?"
                  " AND json_extract(body, ?) = ? ORDER BY rowid",
                  {workspaceId, kind, "$." + field, value}));
}

std::vector<Json> recordsWithMember(Services& s, const std::string& workspaceId,
                                    const std::string& kind, const std::string& memberId) {
  return parsedBodies(
      s.db->query("SELECT body FROM records WHERE workspace_id = ? AND kind = ?"
                  " AND EXISTS (SELECT 1 FROM json_each(records.body, '$.members') WHERE value = ?)"
                  " ORDER BY rowid",
                  {workspaceId, kind, memberId}));
}

std::vector<std::string> privateRecordIds(Services& s, const std::string& workspaceId,
                                          const std::string& kind, const std::string& personId) {
  std::vector<std::string> ids;
  for (auto& row :
       s.db->query("SELECT id FROM records WHERE workspace_id = ? AND kind = ?"
                   " AND audience IS NOT NULL AND EXISTS (SELECT 1 FROM json_each(records.audience)"
                   " WHERE value = ?)",
                   {workspaceId, kind, personId})) {
    ids.push_back(row.text(0));
  }
  return ids;
}

std::vector<Json> chatMessages(Services& s, const std::string& workspaceId,
                               const std::string& chatId, const std::string& before, int limit) {
  std::vector<DbRow> rows;
  if (before.empty()) {
    rows = s.db->query(
        "SELECT body FROM records WHERE workspace_id = ? AND kind = 'message' AND chat_id = ?"
        " ORDER BY sort_at DESC, id DESC LIMIT ?",
        {workspaceId, chatId, int64_t{limit}});
  } else {
    rows = s.db->query(
        "SELECT body FROM records WHERE workspace_id = ? AND kind = 'message' AND chat_id = ?"
        " AND sort_at < ? ORDER BY sort_at DESC, id DESC LIMIT ?",
        {workspaceId, chatId, before, int64_t{limit}});
  }
  std::reverse(rows.begin(), rows.end());
  return parsedBodies(rows);
}

std::string newestMessageAt(Services& s, const std::string& workspaceId,
                            const std::string& chatId) {
  auto row = s.db->queryOne(
      "SELECT MAX(sort_at) FROM records WHERE workspace_id = ? AND kind = 'message'"
      " AND chat_id = ?",
      {workspaceId, chatId});
  return row && !row->isNull(0) ? row->text(0) : std::string();
}

void deleteChatMessages(Services& s, const std::string& workspaceId, const std::string& chatId) {
  s.db->execute("DELETE FROM records WHERE workspace_id = ? AND kind = 'message' AND chat_id = ?",
                {workspaceId, chatId});
}

std::vector<std::pair<std::string, Json>> pendingApprovals(Services& s) {
  std::vector<std::pair<std::string, Json>> out;
  for (auto& row : s.db->query(
           "SELECT workspace_id, body FROM records WHERE kind = 'message' AND approval_id IS NOT"
           " NULL AND json_extract(body, '$.state') = 'pending'",
           {})) {
    Json message = Json::parse(row.text(1), nullptr, false);
    if (message.is_object()) out.emplace_back(row.text(0), std::move(message));
  }
  return out;
}

void markBotsIdle(Services& s) {
  s.db->execute(
      "UPDATE records SET body = json_set(body, '$.status', 'idle') WHERE kind = 'bot'"
      " AND json_extract(body, '$.status') = 'working'");
}

namespace {

BootstrapPart recordBootstrap(Services& s) {
  // The sizes of the previous answer's lists, reserved up front the next time so that the
  // buffers are not grown (and copied) again and again while a large workspace is read.
  struct Sizes {
    std::atomic<std::size_t> messages{0};
    std::atomic<std::size_t> others{0};
  };
  auto last = std::make_shared<Sizes>();
  const std::string visible =
      " AND (audience IS NULL OR EXISTS (SELECT 1 FROM json_each(records.audience)"
      " WHERE value = ?))";
  // The statements' texts, put together once rather than on every bootstrap.
  std::string listSql =
      "SELECT body FROM records WHERE workspace_id = ? AND kind = ?" + visible + " ORDER BY rowid";
  std::string messagesSql =
      "SELECT chat_id, body FROM records"
      " WHERE workspace_id = ? AND kind = 'message'" +
      visible + " ORDER BY sort_at DESC, id DESC";
  return [&s, last, listSql = std::move(listSql), messagesSql = std::move(messagesSql)](
             const Member& m, BootstrapAnswer& answer) {
    // Stored bodies are spliced into the answer as they are: no parsing, one copy per row.
    std::size_t others = 0;
    for (const auto& [kind, info] : kinds()) {
      if (kind == "message" || kind == "call") continue;  // calls: see areas/calls
      answer.beginList(info.listKey,
                       others == 0 ? last->others.load(std::memory_order_relaxed) : 0);
      s.db->eachRowText(listSql, {m.workspaceId, kind, m.personId},
                        [&](std::span<const std::string_view> row) { answer.add(row[0]); });
      others += answer.openListBytes();
    }
    last->others.store(others, std::memory_order_relaxed);
    // The newest messages of every chat in one pass over the workspace's messages, newest
    // first (counted per chat as they come); the answer lists them oldest first, so each is
    // written in front of the ones read before it.
    const auto perChat = static_cast<std::size_t>(s.settings.recentMessagesPerChat);
    CountsByText seenPerChat;
    std::size_t seenWithoutChat = 0;  // a missing chat id is a chat of its own
    const std::size_t expected = last->messages.load(std::memory_order_relaxed);
    answer.beginReversedList("messages", expected + expected / 8);
    s.db->eachRowText(
        messagesSql, {m.workspaceId, m.personId}, [&](std::span<const std::string_view> row) {
          if (row[0].data() == nullptr) {  // NULL has no text at all
            answer.addBeforeIf(row[1], [&] { return ++seenWithoutChat <= perChat; });
            return;
          }
          // The counter is fetched while the row is copied; rows over the limit
          // (rare) are taken out again.
          const std::uint64_t hash = seenPerChat.prefetch(row[0]);
          answer.addBeforeIf(row[1], [&] { return ++seenPerChat.at(row[0], hash) <= perChat; });
        });
    last->messages.store(answer.openListBytes(), std::memory_order_relaxed);
  };
}

}  // namespace

Area recordsArea(Services& s) {
  Area area;
  area.name = "records";
  area.migrations = recordMigrations();
  area.bootstrap = recordBootstrap(s);
  return area;
}

}  // namespace murra::cloud
