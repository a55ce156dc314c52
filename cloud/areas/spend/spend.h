// AI spend: every answer a bot gets from a model is booked with its token counts and, for
// priced models, its cost in euros. Owners and admins read the month's figures; the monthly
// limit (the workspace's aiLimitEur) stops replies once reached.
#pragma once

#include <optional>
#include <string>

#include "areas/auth/access.h"
#include "core/area.h"
#include "models/model_settings.h"

namespace murra::cloud {

struct Usage {
  std::string botId;
  std::string botName;
  std::string provider;
  std::string model;  // the provider's model as the bot's identifier names it
  int64_t inputTokens = 0;
  int64_t outputTokens = 0;
};

// "YYYY-MM" of the instant as the calendar of the time zone (IANA name) reads it.
std::string monthOf(int64_t epochMs, const std::string& timeZone);
// The workspace's current month in its own time zone: spend is booked, limited and answered by it.
std::string currentMonth(Services& s, const std::string& workspaceId);
// Books the usage (priced by the settings) and announces "spend.changed".
void bookUsage(Services& s, const ModelSettings& settings, const std::string& workspaceId,
               const Usage& usage);
double spentThisMonth(Services& s, const std::string& workspaceId);
std::optional<double> monthlyLimit(Services& s, const std::string& workspaceId);
bool limitReached(Services& s, const std::string& workspaceId);

}  // namespace murra::cloud
