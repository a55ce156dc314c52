// The cloud's worker threads for blocking work (model calls, key checks) that must stay off the
// server's I/O loop. Areas say how many threads they need at least; the pool grows to that.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace murra::cloud {

class WorkPool {
 public:
  WorkPool() = default;
  ~WorkPool();
  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;

  // Starts threads until there are at least `count`.
  void ensureThreads(int count);
  // Queues `task`; a task that throws is logged and the pool goes on.
  void run(std::function<void()> task);
  // True once the pool is ending: long tasks (streams) check it and stop early.
  bool stopping() const { return stopping_; }
  // Ends the threads; queued tasks that have not started are dropped.
  void stop();

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  std::atomic<bool> stopping_{false};
  std::vector<std::thread> threads_;
};

}  // namespace murra::cloud
