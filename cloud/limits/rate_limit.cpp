/*
 * Keeps, per key, the times of allowed attempts still inside the window. allow drops expired
 * times, refuses once the count reaches limit, and records only the attempts it allows.
 */
#include "limits/rate_limit.h"

namespace murra::cloud {

bool RateLimiter::allow(const std::string& key, int limit, int windowSeconds, int64_t nowMs) {
  std::lock_guard lock(mutex_);
  const int64_t windowMs = int64_t{windowSeconds} * 1000;
  // The sweep runs at most once per window length and erases every key whose newest hit has
  // expired.
  if (nowMs - lastSweepMs_ > windowMs) {
    // Forget keys that went quiet, so the map does not grow without bound.
    for (auto it = hits_.begin(); it != hits_.end();) {
      it = (it->second.empty() || it->second.back() <= nowMs - windowMs) ? hits_.erase(it)
                                                                         : std::next(it);
    }
    lastSweepMs_ = nowMs;
  }
  auto& times = hits_[key];
  while (!times.empty() && times.front() <= nowMs - windowMs) times.pop_front();
  if (static_cast<int>(times.size()) >= limit) return false;
  times.push_back(nowMs);
  return true;
}

}  // namespace murra::cloud
