// Always-on checks: the cloud's timer asks, for every bot with "alwaysOn", whether something
// in one of its chats is due. 30 minutes after a bot's last check when any of its chats got a
// message since, otherwise after 3 hours. Each chat is asked on its own (the bot's
// instructions, that chat's last 20 messages, the time in the workspace's zone), with the
// workspace's wake model; a due answer puts a "wake" system message in that chat and the bot
// answers there. Each check is booked as the bot's usage. The last-check times live in their
// own table, so they survive restarts.
#pragma once

#include <string>

#include "core/area.h"

namespace murra::cloud {

// "alwaysOn" of the bot went on (the waiting starts now) or off.
void alwaysOnChanged(Services& s, const std::string& workspaceId, const std::string& botId,
                     bool on);
// Forgets the bot's last check (the bot is deleted).
void deleteBotWakeChecks(Services& s, const std::string& workspaceId, const std::string& botId);

}  // namespace murra::cloud
