#include "areas/routines/next_run.h"

#include <date/tz.h>

#include <chrono>

namespace murra::cloud {

namespace {

using std::chrono::milliseconds;
using std::chrono::minutes;

bool qualifies(const RoutineSchedule& schedule, date::weekday weekday) {
  unsigned day = weekday.c_encoding();
  if (schedule.kind == "daily") return true;
  if (schedule.kind == "weekdays") return day >= 1 && day <= 5;
  return schedule.kind == "weekly" && day == static_cast<unsigned>(schedule.day);
}

// A local wall-clock time as an instant: the offset in force before it applies, which gives the
// first of two occurrences and moves a skipped time past the gap by its distance into it.
date::sys_seconds instantOf(const date::time_zone& zone, date::local_seconds local) {
  date::local_info info = zone.get_info(local);
  return date::sys_seconds{local.time_since_epoch() - info.first.offset};
}

std::optional<int64_t> nextDaily(const RoutineSchedule& schedule, const date::time_zone& zone,
                                 date::sys_time<milliseconds> after) {
  auto localAfter = zone.to_local(after);
  auto today = date::floor<date::days>(localAfter);
  // From yesterday: a skipped time of today may land on an instant of tomorrow's date, and
  // eight days ahead always reach the next qualifying day.
  for (int offset = -1; offset <= 8; ++offset) {
    date::local_days day = today + date::days(offset);
    if (!qualifies(schedule, date::weekday(day))) continue;
    auto at = instantOf(zone, day + std::chrono::hours(schedule.hour) + minutes(schedule.minute));
    if (at > after) return date::floor<milliseconds>(at).time_since_epoch().count();
  }
  return std::nullopt;
}

std::optional<int64_t> nextHourly(const RoutineSchedule& schedule, const date::time_zone& zone,
                                  date::sys_time<milliseconds> after) {
  auto at = date::floor<minutes>(after) + minutes(1);
  // Whole minutes, jumping to the wanted minute but never across a change of offset.
  for (int step = 0; step < 400; ++step) {
    date::sys_info info = zone.get_info(at);
    auto localMinutes = (at.time_since_epoch() + date::floor<minutes>(info.offset)).count();
    int minute = static_cast<int>(((localMinutes % 60) + 60) % 60);
    int wait = (schedule.minute - minute + 60) % 60;
    if (wait == 0) return date::floor<milliseconds>(at).time_since_epoch().count();
    auto next = at + minutes(wait);
    if (next >= info.end) next = std::max(at + minutes(1), date::ceil<minutes>(info.end));
    at = next;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::pair<int, int>> parseClockTime(const std::string& text) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (text.size() != 5 || text[2] != ':' || !digit(text[0]) || !digit(text[1]) || !digit(text[3]) ||
      !digit(text[4])) {
    return std::nullopt;
  }
  int hour = (text[0] - '0') * 10 + (text[1] - '0');
  int minute = (text[3] - '0') * 10 + (text[4] - '0');
  if (hour > 23 || minute > 59) return std::nullopt;
  return std::pair{hour, minute};
}

bool isRoutineKind(const std::string& kind) {
  return kind == "hourly" || kind == "daily" || kind == "weekdays" || kind == "weekly";
}

std::optional<int64_t> nextRunAfter(const RoutineSchedule& schedule, const std::string& zone,
                                    int64_t afterMs) {
  const date::time_zone* tz = nullptr;
  try {
    tz = date::locate_zone(zone);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  date::sys_time<milliseconds> after{milliseconds(afterMs)};
  if (schedule.kind == "hourly") return nextHourly(schedule, *tz, after);
  if (!isRoutineKind(schedule.kind)) return std::nullopt;
  return nextDaily(schedule, *tz, after);
}

}  // namespace murra::cloud
