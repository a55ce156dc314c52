/*
 * Keeps, per computer id, the latest browser picture, the person steering and who caused the last
 * page, all behind one mutex. People go through `take`, `steering` and `release`, and bots through
 * `waitForBots` before they act; `call` sends an action to the runner and notes its actor by job
 * id so `storePicture` can credit the picture that follows. Changes of control or picture are
 * published to the workspace after the lock is let go, and `released_` wakes bot waits when
 * control ends.
 */
#include "areas/computers/browser_hub.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "areas/computers/runner_hub.h"
#include "events/events.h"

namespace murra::cloud {

namespace {

// A person's turn at the browser ends after this long without an action. Read once from
// MURRA_BROWSER_CONTROL_IDLE_SECONDS (300), like the other areas' settings of the environment.
int64_t controlIdleMs() {
  // Read once, on first use; "90" gives 90000 ms, while "90s" or "0" is logged and 300000 kept.
  static const int64_t idle = [] {
    const char* text = std::getenv("MURRA_BROWSER_CONTROL_IDLE_SECONDS");
    if (!text || !*text) return int64_t{300'000};
    char* end = nullptr;
    long seconds = std::strtol(text, &end, 10);
    if (*end != '\0' || seconds < 1 || seconds > 86400) {
      std::cerr << "murra-cloud: MURRA_BROWSER_CONTROL_IDLE_SECONDS ignored (1 to 86400)\n";
      return int64_t{300'000};
    }
    return int64_t{seconds} * 1000;
  }();
  return idle;
}

}  // namespace

Json BrowserHub::controlJson(const std::optional<Control>& control) {
  if (!control) return nullptr;
  return {{"accountId", control->personId}, {"name", control->name}};
}

Json BrowserHub::state(const std::string& computerId, bool maySteer) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(computerId);
  if (it == entries_.end())
    return {{"frame", nullptr}, {"control", nullptr}, {"maySteer", maySteer}};
  return {{"frame", it->second.frame},
          {"control", controlJson(it->second.control)},
          {"maySteer", maySteer}};
}

bool BrowserHub::take(const std::string& workspaceId, const std::string& computerId,
                      const std::string& personId, const std::string& name) {
  Json announced;
  {
    std::lock_guard lock(mutex_);
    Entry& entry = entries_[computerId];
    entry.workspaceId = workspaceId;
    if (entry.control && entry.control->personId != personId) return false;
    bool fresh = !entry.control;
    entry.control = Control{personId, name, s_.now()};
    // The same person taking again only restarts their idle time, with no second announcement.
    if (!fresh) return true;
    announced = controlJson(entry.control);
  }
  s_.hub.publish(workspaceId, events::browserControl(computerId, announced));
  return true;
}

void BrowserHub::release(const std::string& workspaceId, const std::string& computerId,
                         const std::string& personId) {
  {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(computerId);
    // Only the current steerer's release counts; anyone else's is ignored without an event.
    if (it == entries_.end() || !it->second.control || it->second.control->personId != personId) {
      return;
    }
    it->second.control.reset();
  }
  // Wakes any waitForBots so a waiting bot goes on at once, not at its next one-second look.
  released_.notify_all();
  s_.hub.publish(workspaceId, events::browserControl(computerId, nullptr));
}

bool BrowserHub::steering(const std::string& computerId, const std::string& personId) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(computerId);
  if (it == entries_.end() || !it->second.control || it->second.control->personId != personId) {
    return false;
  }
  // Each successful check counts as activity, so `sweep` measures idleness from the person's last
  // action.
  it->second.control->lastActivityMs = s_.now();
  return true;
}

bool BrowserHub::waitForBots(const std::string& computerId, std::chrono::milliseconds limit,
                             const std::function<void(const Json& control)>& onWait) {
  int64_t deadline = s_.now() + limit.count();
  std::unique_lock lock(mutex_);
  bool told = false;
  for (;;) {
    auto it = entries_.find(computerId);
    // No entry or no steerer ends the wait with true, even past the deadline.
    if (it == entries_.end() || !it->second.control) return true;
    if (s_.now() >= deadline) return false;
    if (!told) {
      told = true;
      Json control = controlJson(it->second.control);
      // The callback runs unlocked, so it may use the hub itself; control may change meanwhile, so
      // the loop looks again before waiting.
      lock.unlock();
      onWait(control);
      lock.lock();
      continue;
    }
    // The deadline is on the cloud's clock, which tests move: look again every second.
    released_.wait_for(lock, std::chrono::seconds(1));
  }
}

BrowserOutcome BrowserHub::call(const std::string& workspaceId, const Json& computer, Json action,
                                const BrowserActor& actor) {
  std::string computerId = computer.value("id", "");
  RunnerHub& runners = runnerHub(s_);
  if (!runners.online(computerId)) return {"computer_offline", nullptr};
  if (!computer.value("browser", false)) return {"no_browser", nullptr};
  action["type"] = "browser";
  auto job = runners.request(workspaceId, computerId, std::move(action), kCallSeconds);
  if (!job) return {"computer_offline", nullptr};
  {
    std::lock_guard lock(mutex_);
    // Keyed by job id so storePicture can credit pictures naming this job; `lastActor` credits
    // later pictures that name none.
    actorsByJob_[job->id()] = actor;
    Entry& entry = entries_[computerId];
    entry.workspaceId = workspaceId;
    entry.lastActor = actor;
  }
  JobOutcome outcome = job->wait(std::chrono::seconds(kCallSeconds));
  // On timeout the job is cancelled and its outcome read again, as it may have ended in between;
  // "cancelled" here is the timeout's doing and is reported as "timeout".
  if (!outcome.finished) {
    runners.cancel(job->id());
    outcome = job->outcome();
    if (outcome.error == "cancelled") outcome.error = "timeout";
  }
  {
    std::lock_guard lock(mutex_);
    actorsByJob_.erase(job->id());
  }
  // Success needs exit code 0; any other end answers the runner's error, or "browser_failed" when
  // it gave none.
  if (outcome.exitCode && *outcome.exitCode == 0) return {"", outcome.result};
  return {outcome.error.empty() ? "browser_failed" : outcome.error, outcome.result};
}

void BrowserHub::storePicture(const std::string& workspaceId, const std::string& computerId,
                              const std::string& jobId, std::string jpeg, std::string url,
                              std::string title) {
  Json frame;
  {
    std::lock_guard lock(mutex_);
    Entry& entry = entries_[computerId];
    entry.workspaceId = workspaceId;
    // A page that loaded on its own counts as the bots' unless a call names its maker.
    BrowserActor by = entry.lastActor.kind.empty() ? BrowserActor{"bot", ""} : entry.lastActor;
    if (auto it = actorsByJob_.find(jobId); !jobId.empty() && it != actorsByJob_.end()) {
      by = it->second;
    }
    // `at` changes with every picture, also two within one millisecond.
    entry.lastAt = std::max(s_.now(), entry.lastAt + 1);
    // The picture gets a shared pointer of its own, so readers of `picture` keep the one they got
    // while later pictures replace it; only url, title, at and by are published.
    entry.jpeg = std::make_shared<const std::string>(std::move(jpeg));
    entry.frame = {{"url", std::move(url)},
                   {"title", std::move(title)},
                   {"at", entry.lastAt},
                   {"by", by.json()}};
    // With the clock at 1000 and a previous `at` of 1000, this frame carries 1001.
    frame = entry.frame;
  }
  s_.hub.publish(workspaceId, events::browserFrame(computerId, frame));
}

std::shared_ptr<const std::string> BrowserHub::picture(const std::string& computerId) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(computerId);
  // Null for an unknown computer and for one with control or a frame but no picture yet.
  return it == entries_.end() ? nullptr : it->second.jpeg;
}

void BrowserHub::drop(const std::string& computerId) {
  {
    std::lock_guard lock(mutex_);
    entries_.erase(computerId);
  }
  released_.notify_all();
}

void BrowserHub::sweep(int64_t nowMs) {
  int64_t idleMs = controlIdleMs();
  std::vector<std::pair<std::string, std::string>> ended;  // workspace, computer
  {
    std::lock_guard lock(mutex_);
    for (auto& [computerId, entry] : entries_) {
      // With the default 300000 ms, a turn last active at 1000 ends at a sweep at 301000.
      if (entry.control && nowMs - entry.control->lastActivityMs >= idleMs) {
        entry.control.reset();
        ended.emplace_back(entry.workspaceId, computerId);
      }
    }
  }
  if (ended.empty()) return;
  released_.notify_all();
  for (const auto& [workspaceId, computerId] : ended) {
    s_.hub.publish(workspaceId, events::browserControl(computerId, nullptr));
  }
}

BrowserHub& browserHub(Services& s) {
  return s.shared<BrowserHub>([&s] { return std::make_unique<BrowserHub>(s); });
}

}  // namespace murra::cloud
