// The cloud's clock: real time plus an offset that test control can move. Every expiry reads it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace murra::cloud {

class Clock {
 public:
  int64_t nowMs() const {
    auto real = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::system_clock::now().time_since_epoch())
                    .count();
    return real + offsetMs_.load();
  }
  // Moves the clock forward (or back) by `seconds`; answers the total offset in seconds.
  int64_t move(int64_t seconds) { return (offsetMs_ += seconds * 1000) / 1000; }

 private:
  std::atomic<int64_t> offsetMs_{0};
};

}  // namespace murra::cloud
