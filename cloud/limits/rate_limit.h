// Sliding-window counters for sign-in starts, mailed codes, code tries and invite joins.
// In memory on purpose: a restart forgives, which is fine for abuse brakes.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace murra::cloud {

class RateLimiter {
 public:
  // Counts one attempt for `key` and answers whether it is within `limit` per window.
  bool allow(const std::string& key, int limit, int windowSeconds, int64_t nowMs);

 private:
  std::mutex mutex_;
  std::map<std::string, std::deque<int64_t>> hits_;
  int64_t lastSweepMs_ = 0;
};

}  // namespace murra::cloud
