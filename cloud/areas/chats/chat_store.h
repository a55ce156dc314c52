// Chats and messages as the chat areas keep them in the record store: lookups with the
// visibility rule (every person sees every group, a person sees only their own other chats),
// appending messages with strictly increasing timestamps per chat, and the text rules shared
// with the client (bot names, @mentions).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "areas/auth/access.h"
#include "areas/records/records.h"
#include "core/area.h"

namespace murra::cloud {

Json bilingual(const std::string& de, const std::string& en);
Json bilingual(const std::string& both);
// A request value that may be a plain string or a {de, en} pair; nullopt when absent. Raises
// HttpError 400 for other shapes or when a side is longer than `maxChars`.
std::optional<Json> bilingualField(const Json& body, const char* key, long maxChars);

// The chat when it exists and `personId` may see it.
std::optional<Json> visibleChat(Services& s, const std::string& workspaceId,
                                const std::string& chatId, const std::string& personId);
bool isGroup(const Json& chat);
std::vector<std::string> chatMembers(const Json& chat);

// Stores a new message in its chat with the next timestamp ("at") and announces it as
// "message.created". `message` needs everything but "id" and "at"; answers the stored record.
Json appendMessage(Services& s, const std::string& workspaceId, Json message);
// Stores a changed message and announces it as "message.updated" to the chat's audience.
void updateMessage(Services& s, const std::string& workspaceId, const Json& message);
// Sends `event` to whoever sees the chat.
void announceToChat(Services& s, const std::string& workspaceId, const std::string& chatId,
                    const Json& event);
// Up to `limit` messages of the chat before the time `before` (all when empty), oldest first.
std::vector<Json> messagesBefore(Services& s, const std::string& workspaceId,
                                 const std::string& chatId, const std::string& before, int limit);

// What deleting a chat removed: the chat, who saw it, and the routines that ran in it.
struct DeletedChat {
  std::string chatId;
  Audience audience;
  std::vector<std::string> routineIds;
};
// Deletes the chat with its messages and routines (in one transaction; announces nothing).
DeletedChat deleteChat(Services& s, const std::string& workspaceId, const std::string& chatId);
// Announces "routine.deleted" for each routine and "chat.deleted" to the chat's audience.
void announceDeleted(Services& s, const std::string& workspaceId, const DeletedChat& deleted);
// Deletes the person's private chats (every chat that is not a group and has the person as a
// member) as deleteChat does; answers what went.
std::vector<DeletedChat> deletePersonalChats(Services& s, const std::string& workspaceId,
                                             const std::string& personId);

// "2026-01-31T12:00:00.000Z" back to milliseconds; 0 for anything else.
int64_t parseIsoTime(const std::string& text);

// Stores a chat record and announces it as "chat.updated" (or "chat.created").
void saveChat(Services& s, const std::string& workspaceId, const Json& chat, bool created);
// The person's direct chat with the bot, made (and announced) when there is none yet; answers
// the chat and whether it is new.
std::pair<Json, bool> directBotChat(Services& s, const std::string& workspaceId, const Json& bot,
                                    const std::string& personId);

// A bot name: 1 to 16 characters, each a letter of any script, a digit 0-9, '_' or '-'.
bool validBotName(const std::string& name);
// Lower case of every letter (any script), for comparing names without regard to case.
std::string foldCase(const std::string& text);
// The names addressed with @name in a text, cut as the client's text splitter cuts them.
std::vector<std::string> mentionedNames(const std::string& text);

}  // namespace murra::cloud
