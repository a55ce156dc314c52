// A pool for blocking work that grows whenever every worker is busy, so a half-hour image
// build or a hanging engine probe never delays another command. Idle workers leave after a
// while; busy ones are never joined (they end with the process, as a long build may).
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

namespace murra {

class BlockingPool {
 public:
  explicit BlockingPool(std::chrono::milliseconds idleTimeout = std::chrono::seconds(30));
  ~BlockingPool();
  BlockingPool(const BlockingPool&) = delete;
  BlockingPool& operator=(const BlockingPool&) = delete;

  // Runs `job` on a worker. False when no worker thread could be started; the job is dropped.
  bool submit(std::function<void()> job);

  std::size_t jobsSubmitted() const;
  std::size_t workers() const;
  std::size_t idleWorkers() const;

  struct State;  // shared with the workers

 private:
  std::shared_ptr<State> state_;
};

}  // namespace murra
