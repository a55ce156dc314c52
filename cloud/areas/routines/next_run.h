// When a routine runs next: its schedule read in the workspace's IANA time zone from the
// system's tz database. Daily, weekdays and weekly runs happen once per qualifying local day; a
// local time the day skips runs as far after the gap as it lay inside it (02:30 becomes 03:30),
// a local time that occurs twice runs at its first occurrence. Hourly runs at every instant whose
// local minute matches: twice in a repeated hour, never in a skipped one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace murra::cloud {

struct RoutineSchedule {
  std::string kind;  // "hourly", "daily", "weekdays" or "weekly"
  int hour = 0;      // ignored for hourly
  int minute = 0;
  int day = 0;  // 0 = Sunday to 6 = Saturday, for weekly
};

// "HH:MM" with hours 00-23 and minutes 00-59; nullopt otherwise.
std::optional<std::pair<int, int>> parseClockTime(const std::string& text);
bool isRoutineKind(const std::string& kind);

// The first run strictly after `afterMs` (milliseconds since the epoch); nullopt for an unknown
// zone or kind.
std::optional<int64_t> nextRunAfter(const RoutineSchedule& schedule, const std::string& zone,
                                    int64_t afterMs);

}  // namespace murra::cloud
