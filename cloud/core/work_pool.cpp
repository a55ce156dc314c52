/*
 * A fixed-size set of worker threads takes tasks from one shared FIFO queue under mutex_. run adds
 * a task and wakes one worker. stop sets the flag, wakes every worker and joins them.
 */
#include "core/work_pool.h"

#include <iostream>

namespace murra::cloud {

WorkPool::~WorkPool() { stop(); }

void WorkPool::ensureThreads(int count) {
  std::lock_guard lock(mutex_);
  // Once stop has taken the thread list, no new thread may start, because nothing would ever join
  // it.
  if (stopping_) return;
  while (static_cast<int>(threads_.size()) < count) threads_.emplace_back([this] { work(); });
}

void WorkPool::run(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void WorkPool::stop() {
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // The threads are swapped out so they can be joined without holding mutex_, which each worker
    // needs in order to wake and see stopping_.
    threads.swap(threads_);
  }
  wake_.notify_all();
  for (auto& t : threads) {
    if (t.joinable()) t.join();
  }
}

void WorkPool::work() {
  while (true) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    // The task runs outside the lock so the other workers can keep taking tasks.
    try {
      task();
    } catch (const std::exception& e) {
      std::cerr << "murra-cloud: worker fault: " << e.what() << std::endl;
    }
  }
}

}  // namespace murra::cloud
