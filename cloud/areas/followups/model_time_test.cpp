/*
 * Checks parseModelTime against one fixed instant written in several ways: with "Z", with a
 * fraction, with positive and negative offsets, and without an offset in a named zone. It also
 * checks texts that must be refused, and how nowInZone states that instant in a zone, including
 * the UTC fallback for an unknown zone.
 */
#include <gtest/gtest.h>

#include "areas/followups/follow_up_tool.h"
#include "areas/replies/prompt_context.h"

namespace murra::cloud {
namespace {

// 2026-12-31T23:30:00Z.
constexpr int64_t kNewYearsEve = 1798759800000;

TEST(ModelTime, ReadsOffsetsAndTheWorkspacesWallClock) {
  struct Case {
    const char* text;
    const char* zone;
    int64_t at;
  };
  for (const Case& c :
       {Case{"2026-12-31T23:30:00Z", "UTC", kNewYearsEve},
        Case{"2026-12-31T23:30:00.250Z", "UTC", kNewYearsEve + 250},
        Case{"2027-01-01T00:30:00+01:00", "UTC", kNewYearsEve}, Case{"2027-01-01T0030", "UTC", 0},
        Case{"2026-12-31T18:30-05:00", "Europe/Berlin", kNewYearsEve},
        Case{"2027-01-01T00:30:00", "Europe/Berlin", kNewYearsEve},
        Case{"2027-01-01 00:30", "Europe/Berlin", kNewYearsEve},
        Case{"2026-12-31T18:30:00", "America/New_York", kNewYearsEve}}) {
    auto at = parseModelTime(c.text, c.zone);
    // An expected value of 0 marks a text that must be refused, such as the compact "T0030" form,
    // which the pattern does not accept.
    if (c.at == 0) {
      EXPECT_FALSE(at) << c.text;
    } else {
      ASSERT_TRUE(at) << c.text;
      EXPECT_EQ(*at, c.at) << c.text;
    }
  }
}

TEST(ModelTime, RefusesWhatIsNoTime) {
  for (const char* text : {"morgen früh", "", "2026-02-30T09:00:00Z", "2026-12-31T24:00:00Z",
                           "2026-12-31T23:30:00+0100x"}) {
    EXPECT_FALSE(parseModelTime(text, "UTC")) << text;
  }
  // Without an offset the zone decides the time, so an unknown zone leaves no answer.
  EXPECT_FALSE(parseModelTime("2026-12-31T23:30:00", "Nowhere/Atlantis"));
}

TEST(ModelTime, TheReplyStatesTheTimeInTheZone) {
  EXPECT_EQ(nowInZone(kNewYearsEve, "Europe/Berlin"),
            "Friday, 2027-01-01 00:30 (UTC+01:00, Europe/Berlin)");
  // nowInZone, unlike parseModelTime, falls back to UTC for an unknown zone instead of failing.
  EXPECT_EQ(nowInZone(kNewYearsEve, "Nowhere/Atlantis"), "Thursday, 2026-12-31 23:30 (UTC)");
}

}  // namespace
}  // namespace murra::cloud
