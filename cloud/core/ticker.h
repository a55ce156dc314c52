// The cloud's one timer thread. Jobs fall due by the cloud clock, not by wall time, so moving the
// clock (test control) moves every timer: a job runs at its first look after its time has come.
// The thread looks twice a second, and at once when woken.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/clock.h"

namespace murra::cloud {

struct TickJob {
  std::string name;    // for the log, when the job fails
  int64_t intervalMs;  // cloud time between two runs
  std::function<void(int64_t nowMs)> run;
};

class Ticker {
 public:
  explicit Ticker(const Clock& clock) : clock_(clock) {}
  ~Ticker();
  Ticker(const Ticker&) = delete;
  Ticker& operator=(const Ticker&) = delete;

  // Adds a job; it first runs at the next look.
  void add(TickJob job);
  void start();
  // Looks at once (the clock moved).
  void wake();
  void stop();

 private:
  struct Entry {
    TickJob job;
    int64_t dueMs = 0;
  };
  void loop();

  const Clock& clock_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Entry> entries_;
  bool woken_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace murra::cloud
