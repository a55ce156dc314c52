#include "core/ticker.h"

#include <pthread.h>

#include <chrono>
#include <iostream>

namespace murra::cloud {

Ticker::~Ticker() { stop(); }

void Ticker::add(TickJob job) {
  std::lock_guard lock(mutex_);
  entries_.push_back({std::move(job), 0});
}

void Ticker::start() {
  std::lock_guard lock(mutex_);
  if (thread_.joinable() || stopping_) return;
  thread_ = std::thread([this] {
    // Named so that its own CPU time can be read apart from the request threads (benchmarks).
    pthread_setname_np(pthread_self(), "murra-ticker");
    loop();
  });
}

void Ticker::wake() {
  {
    std::lock_guard lock(mutex_);
    woken_ = true;
  }
  wake_.notify_all();
}

void Ticker::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void Ticker::loop() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    int64_t now = clock_.nowMs();
    // Jobs run without the lock, so one may add another; the list is only ever appended to.
    for (std::size_t i = 0; i < entries_.size() && !stopping_; ++i) {
      Entry& entry = entries_[i];
      // Not due yet, unless the clock went back by more than the interval.
      if (now < entry.dueMs && entry.dueMs - now <= entry.job.intervalMs) continue;
      entry.dueMs = now + entry.job.intervalMs;
      auto run = entry.job.run;
      std::string name = entry.job.name;
      lock.unlock();
      try {
        run(now);
      } catch (const std::exception& e) {
        std::cerr << "murra-cloud: timer fault in " << name << ": " << e.what() << std::endl;
      }
      lock.lock();
    }
    wake_.wait_for(lock, std::chrono::milliseconds(500), [this] { return stopping_ || woken_; });
    woken_ = false;
  }
}

}  // namespace murra::cloud
