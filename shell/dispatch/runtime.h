// The asynchronous runtime that command bodies run on: a small multi-threaded task pool, and
// beside it the growing pool for blocking work.
#pragma once

#include <asio/post.hpp>
#include <asio/thread_pool.hpp>
#include <functional>
#include <utility>

#include "blocking_pool.h"

namespace murra {

class Runtime {
 public:
  explicit Runtime(std::size_t taskThreads = 2) : tasks_(taskThreads) {}
  ~Runtime() {
    tasks_.stop();
    tasks_.join();
  }
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Starts `task` on the runtime and returns at once.
  void spawn(std::function<void()> task) { asio::post(tasks_, std::move(task)); }

  BlockingPool& blocking() { return blocking_; }

 private:
  asio::thread_pool tasks_;
  BlockingPool blocking_;
};

}  // namespace murra
