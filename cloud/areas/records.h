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

#include "app.h"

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
// Deletes the person's direct chats (every chat that is not a group and has the person as a
// member) with their messages; answers the deleted chats with the audience each had.
std::vector<std::pair<std::string, std::vector<std::string>>> deletePersonalChats(
    Services& s, const std::string& workspaceId, const std::string& personId);

}  // namespace murra::cloud
