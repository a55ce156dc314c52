#include "limits/rate_limit.h"

#include <gtest/gtest.h>

namespace murra::cloud {

TEST(RateLimiter, AllowsUpToTheLimitPerWindowAndPerKey) {
  RateLimiter limiter;
  int64_t t = 1'000'000;
  EXPECT_TRUE(limiter.allow("a", 2, 60, t));
  EXPECT_TRUE(limiter.allow("a", 2, 60, t + 1));
  EXPECT_FALSE(limiter.allow("a", 2, 60, t + 2));
  EXPECT_TRUE(limiter.allow("b", 2, 60, t + 2));
  // The first attempt leaves the window after 60 s; one slot opens again.
  EXPECT_TRUE(limiter.allow("a", 2, 60, t + 60'000));
  EXPECT_FALSE(limiter.allow("a", 2, 60, t + 60'000));
}

}  // namespace murra::cloud
