#include "core/counts_by_text.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace murra::cloud {
namespace {

// Keys that share prefixes, differ only in length, are empty, or collide in the table's low
// bits, counted across several growths of the table: each keeps its own count, whether found
// at once or by a hash prefetched before the lookup (and before the table grew).
TEST(CountsByText, EveryKeyKeepsItsOwnCount) {
  CountsByText counts;
  std::map<std::string, std::size_t> expected;
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 5000; ++i) {
      std::string key = "chat_" + std::to_string(i % (1000 + round * 1500));
      if (i % 7 == 0) key.resize(key.size() - 1);
      if (i % 501 == 0) key.clear();
      if (i % 2 == 0) {
        ++counts[key];
      } else {
        const std::uint64_t hash = counts.prefetch(key);
        ++counts.at(key, hash);
      }
      ++expected[key];
    }
  }
  EXPECT_EQ(counts.size(), expected.size());
  for (const auto& [key, count] : expected) {
    EXPECT_EQ(counts[key], count) << key;
  }
  EXPECT_EQ(counts.size(), expected.size());  // looking up adds nothing
}

}  // namespace
}  // namespace murra::cloud
