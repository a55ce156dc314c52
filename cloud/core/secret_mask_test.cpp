#include "core/secret_mask.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace murra::cloud {
namespace {

std::string run(SecretMask& mask, const std::vector<std::string>& chunks) {
  std::string out;
  for (const auto& chunk : chunks) out += mask.feed(chunk);
  out += mask.finish();
  return out;
}

TEST(SecretMask, MasksAValueSplitAtEveryOffset) {
  const std::string value = "ghp_s3cretTOKEN";
  const std::string text = "clone https://x:" + value + "@host/repo\n";
  std::size_t at = text.find(value);
  for (std::size_t split = 0; split <= text.size(); ++split) {
    SecretMask mask(std::vector<MaskedSecret>{{"GITHUB_TOKEN", value}});
    std::string first = mask.feed(text.substr(0, split));
    // Nothing of the value may leave before it is decided.
    EXPECT_EQ(first.find("ghp_"), std::string::npos) << split;
    std::string out = first + mask.feed(text.substr(split));
    out += mask.finish();
    EXPECT_EQ(out, text.substr(0, at) + "[TRESOR:GITHUB_TOKEN]" + text.substr(at + value.size()))
        << "split at " << split;
  }
}

TEST(SecretMask, MasksAcrossManyTinyChunks) {
  SecretMask mask(std::vector<MaskedSecret>{{"A_KEY", "abcdef"}});
  std::vector<std::string> chunks;
  for (char c : std::string("xxabcdefyyabcdef")) chunks.emplace_back(1, c);
  EXPECT_EQ(run(mask, chunks), "xx[TRESOR:A_KEY]yy[TRESOR:A_KEY]");
}

TEST(SecretMask, OverlappingValuesMaskTheLongerOne) {
  struct Case {
    std::vector<MaskedSecret> secrets;
    std::string text;
    std::string expected;
  };
  std::vector<Case> cases = {
      // One value inside another.
      {{{"SHORT", "abcd"}, {"LONG", "abcdefgh"}}, "1abcdefgh2", "1[TRESOR:LONG]2"},
      {{{"LONG", "abcdefgh"}, {"SHORT", "efgh"}}, "abcdefgh", "[TRESOR:LONG]"},
      {{{"SHORT", "abcd"}, {"LONG", "abcdefgh"}},
       "abcd abcdefg",
       "[TRESOR:SHORT] [TRESOR:SHORT]efg"},
      // Two values sharing a middle part: the longer wins the shared bytes.
      {{{"LEFT", "xxabc"}, {"RIGHT", "abcdefg"}}, "xxabcdefg", "xx[TRESOR:RIGHT]"},
      // A value clear of the longer hits is masked even where a longer one ends with it.
      {{{"A", "abc"}, {"B", "bcd"}, {"D", "d"}}, "abcd", "[TRESOR:A][TRESOR:D]"},
      {{{"LONG", "abcdef"}, {"MID", "cdefgh"}, {"TAIL", "gh"}},
       "abcdefgh",
       "[TRESOR:LONG][TRESOR:TAIL]"},
      // Repeats next to each other.
      {{{"T", "aaaa"}}, "aaaaaaaaa", "[TRESOR:T][TRESOR:T]a"},
  };
  for (const auto& c : cases) {
    for (std::size_t split = 0; split <= c.text.size(); ++split) {
      SecretMask mask(c.secrets);
      EXPECT_EQ(run(mask, {c.text.substr(0, split), c.text.substr(split)}), c.expected)
          << c.text << " split at " << split;
    }
  }
}

TEST(SecretMask, AValueAtTheVeryEndIsMaskedOnFinish) {
  SecretMask mask(std::vector<MaskedSecret>{{"PW", "hunter22"}});
  std::string out = mask.feed("password: hunter22");
  EXPECT_EQ(out.find("hunter"), std::string::npos);
  out += mask.finish();
  EXPECT_EQ(out, "password: [TRESOR:PW]");
}

TEST(SecretMask, APrefixAtTheEndIsHeldAndThenFlushedUnchanged) {
  SecretMask mask(std::vector<MaskedSecret>{{"PW", "hunter22"}});
  std::string out = mask.feed("log: hunter2");
  EXPECT_EQ(out, "log: ");
  EXPECT_EQ(mask.finish(), "hunter2");
}

TEST(SecretMask, WithoutSecretsOutputPassesAtOnce) {
  SecretMask mask(std::vector<MaskedSecret>{});
  EXPECT_TRUE(mask.empty());
  EXPECT_EQ(mask.feed("abc"), "abc");
  EXPECT_EQ(mask.finish(), "");
}

TEST(SecretMask, ManyValuesInOnePass) {
  std::vector<MaskedSecret> secrets;
  std::string text;
  std::string expected;
  for (int i = 0; i < 100; ++i) {
    std::string name = "KEY_" + std::to_string(i);
    std::string value = "v" + std::to_string(i * 7919) + "-secret-" + std::to_string(i);
    secrets.push_back({name, value});
    text += "<" + value + ">";
    expected += "<[TRESOR:" + name + "]>";
  }
  SecretMask mask(secrets);
  std::vector<std::string> chunks;
  for (std::size_t i = 0; i < text.size(); i += 13) chunks.push_back(text.substr(i, 13));
  EXPECT_EQ(run(mask, chunks), expected);
}

// Values that begin with one byte or with several, next to each other, overlapping and
// repeated, in texts over a small alphabet so they meet often: however the output is cut into
// chunks, the masked text is the same as for the whole output at once, and a value that stands
// alone between other bytes is masked.
TEST(SecretMask, ChunkingNeverChangesTheOutput) {
  const std::vector<std::vector<MaskedSecret>> sets = {
      {{"A", "abca"}, {"B", "ab"}, {"C", "abcab"}},                         // one first byte
      {{"A", "abc"}, {"B", "bcd"}, {"C", "cab"}, {"D", "dd"}, {"E", "d"}},  // several first bytes
      {{"A", "aa"}, {"B", "aaa"}, {"C", "ba"}},
  };
  std::mt19937 random(7);
  for (std::size_t set = 0; set < sets.size(); ++set) {
    for (const auto& secret : sets[set]) {
      SecretMask alone(sets[set]);
      EXPECT_EQ(run(alone, {"x" + secret.value + "x"}), "x[TRESOR:" + secret.name + "]x");
    }
    for (int round = 0; round < 200; ++round) {
      std::string text;
      const std::size_t length = random() % 60;
      for (std::size_t i = 0; i < length; ++i) text += "abcdx"[random() % 5];
      SecretMask whole(sets[set]);
      const std::string expected = run(whole, {text});
      std::vector<std::string> chunks;
      for (std::size_t at = 0; at < text.size();) {
        const std::size_t size = 1 + random() % 7;
        chunks.push_back(text.substr(at, size));
        at += size;
      }
      SecretMask pieces(sets[set]);
      EXPECT_EQ(run(pieces, chunks), expected) << "set " << set << ": " << text;
      std::vector<std::string> bytes;
      for (char c : text) bytes.emplace_back(1, c);
      SecretMask single(sets[set]);
      EXPECT_EQ(run(single, bytes), expected) << "set " << set << ": " << text;
    }
  }
}

}  // namespace
}  // namespace murra::cloud
