// Follow-ups: reminders a bot sets itself for one chat. Those who see the chat see them (GET,
// DELETE, "followup.changed"). When one falls due by the cloud clock, the chat gets a system
// message of kind "followup", the follow-up goes, and the bot answers with its note as a turn.
// They live in the database, so they survive restarts; a deleted chat or bot takes them along.
#pragma once

#include <cstdint>
#include <string>

#include "core/area.h"

namespace murra::cloud {

constexpr int kMaxOpenFollowUpsPerBot = 50;

// Keeps a follow-up of the bot in the chat and announces it; answers the record. HttpError 400
// for an empty note or a time not in the future or more than a year ahead, 409
// "limit_reached" at 50 open ones of the bot.
Json addFollowUp(Services& s, const std::string& workspaceId, const std::string& botId,
                 const std::string& chatId, const std::string& note, int64_t dueAtMs);
// Stores a follow-up as test control gives it ("botId", "chatId", "dueAt", "note") and
// announces it unless told not to (many seeded at once).
void seedFollowUp(Services& s, const std::string& workspaceId, const Json& record,
                  bool announceIt = true);
// Drops the follow-ups of a chat or of a bot (deleted) without announcing it.
void deleteChatFollowUps(Services& s, const std::string& workspaceId, const std::string& chatId);
void deleteBotFollowUps(Services& s, const std::string& workspaceId, const std::string& botId);
// Fires every follow-up due at `nowMs`; answers how many fired (the timer's work).
int fireDueFollowUps(Services& s, int64_t nowMs);

}  // namespace murra::cloud
