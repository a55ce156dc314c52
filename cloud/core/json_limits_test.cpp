/*
 * Checks each refusal of parseLimitedJson at its boundary: the nesting limit, the size limit, and
 * which fault each kind of bad UTF-8, unpaired surrogate escape and broken JSON produces. Also
 * checks where cutUtf8 cuts.
 */
#include "core/json_limits.h"

#include <gtest/gtest.h>

#include <string>

#include "core/strict_text.h"

namespace murra::cloud {
namespace {

std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(JsonLimits, RefusesNestingBeyondTheLimitWithoutParsingIt) {
  // Depth 64 is the default limit and is accepted; the 65th opening bracket is refused.
  EXPECT_EQ(parseLimitedJson(nested(64)).fault, JsonFault::none);
  EXPECT_EQ(parseLimitedJson(nested(65)).fault, JsonFault::tooDeep);
  // This passes only because the scan stops at depth 65, long before the parser would see a
  // hundred thousand levels.
  EXPECT_EQ(parseLimitedJson(nested(100000)).fault, JsonFault::tooDeep);
  std::string deepObject;
  for (int i = 0; i < 100000; ++i) deepObject += "{\"a\":";
  // The objects are never closed, yet the fault is tooDeep rather than invalidJson, because the
  // scan stops at depth 65 before reaching the end.
  EXPECT_EQ(parseLimitedJson(deepObject).fault, JsonFault::tooDeep);
  // Brackets inside strings are text, not nesting.
  EXPECT_EQ(parseLimitedJson("{\"a\":\"" + std::string(1000, '[') + "\\\"\"}").fault,
            JsonFault::none);
}

TEST(JsonLimits, RefusesTextOverTheSize) {
  EXPECT_EQ(parseLimitedJson("[1,2,3]", {.maxBytes = 6}).fault, JsonFault::tooLarge);
  // The limit is inclusive: seven bytes pass a limit of seven.
  EXPECT_EQ(parseLimitedJson("[1,2,3]", {.maxBytes = 7}).fault, JsonFault::none);
}

TEST(JsonLimits, TellsInvalidTextFromInvalidJson) {
  struct Case {
    std::string text;
    JsonFault fault;
  };
  // In the escaped backslash case the scan skips the backslash pair, so the ud800 after it is
  // plain text, not an escape.
  const Case cases[] = {
      {"{\"a\":\"\xED\xA0\x80\"}", JsonFault::invalidText},        // surrogate
      {"{\"a\":\"\xC0\xAF\"}", JsonFault::invalidText},            // overlong "/"
      {"{\"a\":\"\xE0\x80\xAF\"}", JsonFault::invalidText},        // overlong, 3 bytes
      {"{\"a\":\"\xF4\x90\x80\x80\"}", JsonFault::invalidText},    // above U+10FFFF
      {"{\"a\":\"\\ud800\"}", JsonFault::invalidText},             // lone high escape
      {"{\"a\":\"\\udc00x\"}", JsonFault::invalidText},            // lone low escape
      {"{\"a\":\"\\ud83d\\ude00\"}", JsonFault::none},             // a pair
      {"{\"a\":\"\xF0\x9F\x98\x80 \xC3\xA4\"}", JsonFault::none},  // emoji and umlaut
      {"{\"a\":\"\\\\ud800\"}", JsonFault::none},                  // an escaped backslash
      {"{\"a\":", JsonFault::invalidJson},
      {"", JsonFault::invalidJson},
  };
  for (const auto& c : cases) EXPECT_EQ(parseLimitedJson(c.text).fault, c.fault) << c.text;
}

TEST(StrictText, CutsWithoutSplittingACharacter) {
  // Two bytes leave no room for the two-byte character after the a, so only the a is kept.
  EXPECT_EQ(cutUtf8("a\xC3\xA4", 2), "a");
  EXPECT_EQ(cutUtf8("a\xC3\xA4", 3), "a\xC3\xA4");
  EXPECT_EQ(cutUtf8("\xF0\x9F\x98\x80", 3), "");
  EXPECT_TRUE(validUtf8(cutUtf8("\xE2\x82\xAC\xE2\x82\xAC", 4)));
}

}  // namespace
}  // namespace murra::cloud
