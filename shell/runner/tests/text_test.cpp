/*
 * Checks isValidUtf8, utf8Lossy and cutChars on fixed byte strings: multi-byte characters stay
 * whole, each bad byte is replaced on its own, and cuts count characters rather than bytes.
 */
#include "text.h"

#include <gtest/gtest.h>

namespace murra::runner {
namespace {

TEST(RunnerText, Utf8ValidityAndLossyDecoding) {
  struct Case {
    std::string bytes;
    bool valid;
    std::string lossy;
  };
  const Case cases[] = {
      {"plain", true, "plain"},
      {"gr\xC3\xBC\xC3\x9F", true, "gr\xC3\xBC\xC3\x9F"},
      {"a\xFF"
       "b",
       false,
       "a\xEF\xBF\xBD"
       "b"},
      {"\xC3", false, "\xEF\xBF\xBD"},  // cut in the middle of a character
      {"\xED\xA0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {"\xF0\x9F\x90\xB3", true, "\xF0\x9F\x90\xB3"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << c.bytes;
    EXPECT_EQ(utf8Lossy(c.bytes), c.lossy) << c.bytes;
    // Whatever the input, the lossy text must itself pass the validity check.
    EXPECT_TRUE(isValidUtf8(utf8Lossy(c.bytes)));
  }
}

TEST(RunnerText, CutsByCharactersNotBytes) {
  EXPECT_EQ(cutChars("\xC3\xA4\xC3\xB6\xC3\xBC", 2), "\xC3\xA4\xC3\xB6");
  EXPECT_EQ(cutChars("abc", 10), "abc");
  EXPECT_EQ(cutChars(std::string(1000, 'x'), 400), std::string(400, 'x'));
}

}  // namespace
}  // namespace murra::runner
