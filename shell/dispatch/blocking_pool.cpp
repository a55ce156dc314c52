#include "blocking_pool.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace murra {

// Shared with the detached workers, so it outlives the pool object while work still runs.
struct BlockingPool::State {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> jobs;
  std::size_t workers = 0;
  std::size_t idle = 0;
  std::size_t submitted = 0;
  bool stopping = false;
  std::chrono::milliseconds idleTimeout;
};

namespace {

void workerLoop(const std::shared_ptr<BlockingPool::State>& state) {
  std::unique_lock lock(state->mutex);
  for (;;) {
    while (state->jobs.empty()) {
      if (state->stopping) {
        --state->workers;
        return;
      }
      ++state->idle;
      const bool woke = state->wake.wait_for(
          lock, state->idleTimeout, [&] { return !state->jobs.empty() || state->stopping; });
      --state->idle;
      if (!woke) {
        --state->workers;
        return;
      }
    }
    auto job = std::move(state->jobs.front());
    state->jobs.pop_front();
    lock.unlock();
    // Jobs catch their own failures; this guard only keeps a stray one from ending the process.
    try {
      job();
    } catch (...) {
    }
    lock.lock();
  }
}

}  // namespace

BlockingPool::BlockingPool(std::chrono::milliseconds idleTimeout)
    : state_(std::make_shared<State>()) {
  state_->idleTimeout = idleTimeout;
}

BlockingPool::~BlockingPool() {
  std::lock_guard lock(state_->mutex);
  state_->stopping = true;
  state_->wake.notify_all();
}

bool BlockingPool::submit(std::function<void()> job) {
  std::unique_lock lock(state_->mutex);
  ++state_->submitted;
  state_->jobs.push_back(std::move(job));
  // Queued jobs beyond the idle workers each get a new worker.
  if (state_->idle >= state_->jobs.size()) {
    state_->wake.notify_one();
    return true;
  }
  try {
    std::thread(workerLoop, state_).detach();
    ++state_->workers;
  } catch (const std::system_error&) {
    state_->jobs.pop_back();
    return false;
  }
  return true;
}

std::size_t BlockingPool::jobsSubmitted() const {
  std::lock_guard lock(state_->mutex);
  return state_->submitted;
}

std::size_t BlockingPool::workers() const {
  std::lock_guard lock(state_->mutex);
  return state_->workers;
}

std::size_t BlockingPool::idleWorkers() const {
  std::lock_guard lock(state_->mutex);
  return state_->idle;
}

}  // namespace murra
