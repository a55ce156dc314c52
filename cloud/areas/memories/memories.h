// What bots keep in memory: facts per bot, newest first, either for the whole team or private
// to one person (whoever added it, or the person of the direct chat the bot learned it in).
// Only that person is sent a private memory and its "memory.changed", and only they may forget
// it; every member sees and may forget the team memories. Replies carry them as facts.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/area.h"

namespace murra::cloud {

constexpr int kMaxMemoriesPerBot = 200;

struct NewMemory {
  std::string botId;
  std::string text;     // trimmed here; 2 to 500 characters
  std::string ownerId;  // the person a private memory belongs to; "" for the team
  Json addedBy;         // {"kind": "person", "id": ...} or {"kind": "bot"}
  Json chat;            // {"id", "kind", "title"} of the chat it came from, or null
};

// Keeps the memory and announces "memory.changed" to its audience; answers the record.
// HttpError 400 for a text outside 2 to 500 characters, 409 "limit_reached" at 200 memories.
Json addMemory(Services& s, const std::string& workspaceId, const NewMemory& memory);
// The chat record a memory names as its origin.
Json memoryChat(const Json& chat);
// The bot's memories `personId` sees, newest first.
std::vector<Json> visibleMemories(Services& s, const std::string& workspaceId,
                                  const std::string& botId, const std::string& personId);
// The texts a reply of the bot in `chat` carries: the team memories, and in a person's direct
// chat with the bot that person's private ones too; newest first while they fit `budgetChars`.
std::vector<std::string> memoryFacts(Services& s, const std::string& workspaceId,
                                     const std::string& botId, const Json& chat,
                                     std::size_t budgetChars);
// Stores a memory as test control gives it ("botId", "text", "ownerId" when private) and
// announces it.
void seedMemory(Services& s, const std::string& workspaceId, const Json& record);
// Forgets every memory of the bot (it was deleted).
void deleteBotMemories(Services& s, const std::string& workspaceId, const std::string& botId);

}  // namespace murra::cloud
