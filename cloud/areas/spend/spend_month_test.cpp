/*
 * Checks monthOf around one year's end in several zones. In Pacific/Kiritimati, 13 hours before
 * the instant is already January there, while 15 hours before is still December. An unknown zone
 * must read like UTC.
 */
#include <gtest/gtest.h>

#include "areas/spend/spend.h"

namespace murra::cloud {
namespace {

// 2026-12-31T23:30:00Z.
constexpr int64_t kNewYearsEve = 1798759800000;
constexpr int64_t kHour = 3600000;

TEST(SpendMonth, FollowsTheCalendarOfTheZone) {
  struct Case {
    int64_t at;
    const char* zone;
    const char* month;
  };
  for (const Case& c :
       {Case{kNewYearsEve, "Europe/Berlin", "2027-01"},
        Case{kNewYearsEve, "America/New_York", "2026-12"}, Case{kNewYearsEve, "UTC", "2026-12"},
        Case{kNewYearsEve, "Asia/Kolkata", "2027-01"},
        Case{kNewYearsEve - 13 * kHour, "Pacific/Kiritimati", "2027-01"},
        Case{kNewYearsEve - 15 * kHour, "Pacific/Kiritimati", "2026-12"}}) {
    EXPECT_EQ(monthOf(c.at, c.zone), c.month) << c.zone;
  }
}

TEST(SpendMonth, AnUnknownZoneCountsAsUtc) {
  EXPECT_EQ(monthOf(kNewYearsEve, "Nowhere/Atlantis"), "2026-12");
}

}  // namespace
}  // namespace murra::cloud
