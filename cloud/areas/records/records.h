// The record store of the workspace's content (bots, chats, messages, calls, routines,
// computers, model keys, vault entries): each record is kept as the JSON document the client
// reads, with a few columns pulled out for lookups (chat of a message, its time, its approval)
// and an audience for private records. Chats that are not groups, and their messages, are
// visible only to the people among the chat's members.
//
// Areas that own these records (chats and messages, bots, ...) build their endpoints on
// putRecord / getRecord / deleteRecord, which also announce the change on the event stream.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/area.h"

namespace murra::cloud {

// The record kinds that the store keeps; test control seeds exactly these (plus invites).
bool isRecordKind(const std::string& kind);

// Stores (insert or replace) the record of `kind` with its "id" and announces it with the
// kind's usual event. Throws HttpError 400 when the record has no string "id".
void putRecord(Services& s, const std::string& workspaceId, const std::string& kind,
               const Json& record, bool announce = true);
std::optional<Json> getRecord(Services& s, const std::string& workspaceId, const std::string& kind,
                              const std::string& id);
// The message that carries an approval (messages of kind "approval"), by its approvalId.
std::optional<Json> messageByApproval(Services& s, const std::string& workspaceId,
                                      const std::string& approvalId);
bool deleteRecord(Services& s, const std::string& workspaceId, const std::string& kind,
                  const std::string& id);
// Who may see a record: the whole workspace, or only the people listed. It fails closed: a
// record whose audience cannot be established (a message whose chat is gone, a private chat
// with nobody left in it) has an empty list and reaches nobody.
struct Audience {
  bool everyone = false;
  std::vector<std::string> people;
};
Audience recordAudience(Services& s, const std::string& workspaceId, const std::string& kind,
                        const Json& record);
// Sends `event` to the audience.
void announceTo(Services& s, const std::string& workspaceId, const Audience& audience,
                const Json& event);
// Every record of `kind` in the workspace, oldest stored first.
std::vector<Json> listRecords(Services& s, const std::string& workspaceId, const std::string& kind);
// The records of `kind` whose top-level text field `field` equals `value`.
std::vector<Json> recordsWhere(Services& s, const std::string& workspaceId, const std::string& kind,
                               const std::string& field, const std::string& value);
// The records of `kind` whose "members" list holds `memberId`.
std::vector<Json> recordsWithMember(Services& s, const std::string& workspaceId,
                                    const std::string& kind, const std::string& memberId);
// The ids of the private records of `kind` that `personId` is in the audience of.
std::vector<std::string> privateRecordIds(Services& s, const std::string& workspaceId,
                                          const std::string& kind, const std::string& personId);

// Up to `limit` messages of the chat before the time `before` (all when empty), oldest first.
std::vector<Json> chatMessages(Services& s, const std::string& workspaceId,
                               const std::string& chatId, const std::string& before, int limit);
// The "at" of the chat's newest message, or "" for none.
std::string newestMessageAt(Services& s, const std::string& workspaceId, const std::string& chatId);
void deleteChatMessages(Services& s, const std::string& workspaceId, const std::string& chatId);
// Every message that carries a pending approval, in any workspace: workspace id and message.
std::vector<std::pair<std::string, Json>> pendingApprovals(Services& s);
// Sets every bot of every workspace to "idle" without announcing it (at start).
void markBotsIdle(Services& s);

}  // namespace murra::cloud
