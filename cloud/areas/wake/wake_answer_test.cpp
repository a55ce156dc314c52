/*
 * Checks readWakeAnswer against a table of replies. Only the two exact shapes, with whitespace
 * around them allowed, may give a result without a problem. Every other case must come back not
 * due, with an empty why and a non-empty problem.
 */
#include "areas/wake/wake_answer.h"

#include <gtest/gtest.h>

namespace murra::cloud {
namespace {

TEST(WakeAnswer, OnlyTheTwoShapesCount) {
  struct Case {
    const char* text;
    bool due;
    const char* why;
    bool refused;
  };
  // `refused` is compared with a non-empty problem. A refused case therefore also expects due
  // false and an empty why, which shows that a refusal never leaks a partial reason.
  for (const Case& c : {
           Case{R"({"due":false})", false, "", false},
           Case{" \n{\"due\": false}\n", false, "", false},
           Case{R"({"due":true,"why":"Ada wartet auf das Angebot"})", true,
                "Ada wartet auf das Angebot", false},
           Case{R"({"due":true})", false, "", true},
           Case{R"({"due":true,"why":"  "})", false, "", true},
           Case{R"({"due":true,"why":7})", false, "", true},
           Case{R"({"due":"yes","why":"x"})", false, "", true},
           Case{R"({"due":false,"why":"x","extra":1})", false, "", true},
           Case{R"([{"due":true,"why":"x"}])", false, "", true},
           Case{"Yes, something is due.", false, "", true},
           Case{"", false, "", true},
       }) {
    WakeAnswer a = readWakeAnswer(c.text);
    EXPECT_EQ(a.due, c.due) << c.text;
    EXPECT_EQ(a.why, c.why) << c.text;
    EXPECT_EQ(!a.problem.empty(), c.refused) << c.text;
  }
}

}  // namespace
}  // namespace murra::cloud
