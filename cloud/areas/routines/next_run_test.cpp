#include "areas/routines/next_run.h"

#include <gtest/gtest.h>

#include "areas/chats/chat_store.h"
#include "core/text.h"

namespace murra::cloud {
namespace {

struct Row {
  const char* zone;
  const char* kind;
  const char* time;
  int day;
  const char* from;
  const char* expected;
};

TEST(NextRun, FollowsTheWorkspaceZoneAcrossEveryChange) {
  const Row rows[] = {
      // Berlin springs forward on 2026-03-29 at 02:00: 02:30 runs at 03:30.
      {"Europe/Berlin", "daily", "02:30", 0, "2026-03-28T12:00:00.000Z",
       "2026-03-29T01:30:00.000Z"},
      {"Europe/Berlin", "daily", "02:30", 0, "2026-03-29T01:30:00.000Z",
       "2026-03-30T00:30:00.000Z"},
      // Berlin falls back on 2026-10-25 at 03:00: 02:30 runs once, at its first occurrence.
      {"Europe/Berlin", "daily", "02:30", 0, "2026-10-24T12:00:00.000Z",
       "2026-10-25T00:30:00.000Z"},
      {"Europe/Berlin", "daily", "02:30", 0, "2026-10-25T00:30:00.000Z",
       "2026-10-26T01:30:00.000Z"},
      // Hourly at 15 through the repeated hour: twice at 02:15, then 03:15.
      {"Europe/Berlin", "hourly", "00:15", 0, "2026-10-25T00:00:00.000Z",
       "2026-10-25T00:15:00.000Z"},
      {"Europe/Berlin", "hourly", "00:15", 0, "2026-10-25T00:15:00.000Z",
       "2026-10-25T01:15:00.000Z"},
      {"Europe/Berlin", "hourly", "00:15", 0, "2026-10-25T01:15:00.000Z",
       "2026-10-25T02:15:00.000Z"},
      // ... and through the skipped one: 01:15, then 03:15, no 02:15.
      {"Europe/Berlin", "hourly", "00:15", 0, "2026-03-29T00:15:00.000Z",
       "2026-03-29T01:15:00.000Z"},
      {"America/New_York", "daily", "08:00", 0, "2026-03-07T14:00:00.000Z",
       "2026-03-08T12:00:00.000Z"},
      {"America/New_York", "daily", "02:30", 0, "2026-03-08T05:00:00.000Z",
       "2026-03-08T07:30:00.000Z"},
      // Half an hour off UTC: the local minute 00 is the UTC minute 30.
      {"Asia/Kolkata", "hourly", "00:00", 0, "2026-06-01T00:00:00.000Z",
       "2026-06-01T00:30:00.000Z"},
      {"Asia/Kolkata", "daily", "09:00", 0, "2026-06-01T00:00:00.000Z", "2026-06-01T03:30:00.000Z"},
      // Lord Howe moves by half an hour: 01:45 occurs twice on 2026-04-05, 02:15 not at all
      // on 2026-10-04 (it runs at 02:45).
      {"Australia/Lord_Howe", "daily", "01:45", 0, "2026-04-04T00:00:00.000Z",
       "2026-04-04T14:45:00.000Z"},
      {"Australia/Lord_Howe", "daily", "02:15", 0, "2026-10-03T00:00:00.000Z",
       "2026-10-03T15:45:00.000Z"},
      // Weekly on Sunday from a Wednesday; weekdays from a Friday evening go to Monday.
      {"Europe/Berlin", "weekly", "08:00", 0, "2026-06-03T10:00:00.000Z",
       "2026-06-07T06:00:00.000Z"},
      {"Europe/Berlin", "weekdays", "08:00", 0, "2026-06-05T18:00:00.000Z",
       "2026-06-08T06:00:00.000Z"},
      {"Europe/Berlin", "weekdays", "08:00", 0, "2026-06-08T06:00:00.000Z",
       "2026-06-09T06:00:00.000Z"},
      // The workspace moved to New York after the Berlin run: the same day's 08:00 there.
      {"America/New_York", "daily", "08:00", 0, "2026-06-08T06:00:00.000Z",
       "2026-06-08T12:00:00.000Z"},
  };
  for (const Row& row : rows) {
    auto hm = parseClockTime(row.time);
    ASSERT_TRUE(hm) << row.time;
    RoutineSchedule schedule{row.kind, hm->first, hm->second, row.day};
    auto next = nextRunAfter(schedule, row.zone, parseIsoTime(row.from));
    ASSERT_TRUE(next) << row.zone << " " << row.kind << " " << row.from;
    EXPECT_EQ(isoTime(*next), row.expected)
        << row.zone << " " << row.kind << " " << row.time << " from " << row.from;
  }
}

TEST(NextRun, RefusesWhatIsNoSchedule) {
  EXPECT_FALSE(nextRunAfter({"daily", 8, 0, 0}, "Mars/Olympus", 0));
  EXPECT_FALSE(nextRunAfter({"monthly", 8, 0, 0}, "UTC", 0));
  for (const char* text : {"24:00", "8:00", "08:60", "08-00", "", "08:000"}) {
    EXPECT_FALSE(parseClockTime(text)) << text;
  }
}

}  // namespace
}  // namespace murra::cloud
