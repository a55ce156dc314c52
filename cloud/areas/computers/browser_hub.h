// Each computer's remote browser as the cloud knows it: the latest picture (in memory only),
// who steers it by hand, and the calls that go down to the runner's Chromium. People and bots
// share one browser; bots wait while a person steers.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/services.h"

namespace murra::cloud {

// Who made a picture: {"kind": "bot" | "person", "id": …}.
struct BrowserActor {
  std::string kind;
  std::string id;
  Json json() const { return {{"kind", kind}, {"id", id}}; }
};

// What became of one browser call on the runner.
struct BrowserOutcome {
  // "" (done), "computer_offline", "no_browser", "timeout", "navigation_failed",
  // "browser_failed", "invalid_action"
  std::string error;
  Json result;  // the runner's answer: url, title, and for "read" the text and items
};

class BrowserHub {
 public:
  static constexpr std::size_t kMaxPictureBytes = 2 << 20;
  static constexpr int kCallSeconds = 20;

  explicit BrowserHub(Services& s) : s_(s) {}

  // The state as a person sees it: frame, control and whether they may steer (`maySteer`).
  Json state(const std::string& computerId, bool maySteer);
  // Hands the browser to the person; false when someone else steers it.
  bool take(const std::string& workspaceId, const std::string& computerId,
            const std::string& personId, const std::string& name);
  // Hands it back to the bots when `personId` steers it.
  void release(const std::string& workspaceId, const std::string& computerId,
               const std::string& personId);
  // True when `personId` steers the browser; their turn starts its idle time anew.
  bool steering(const std::string& computerId, const std::string& personId);
  // Waits until no person steers the browser, at most `limit` on the cloud's clock. False when
  // someone still does then. `onWait` is called once when the wait begins, with the steerer.
  bool waitForBots(const std::string& computerId, std::chrono::milliseconds limit,
                   const std::function<void(const Json& control)>& onWait);

  // Sends one action to the runner's browser and waits up to kCallSeconds for its end.
  BrowserOutcome call(const std::string& workspaceId, const Json& computer, Json action,
                      const BrowserActor& actor);

  // A picture from the runner; `jobId` names the call it followed, or is empty.
  void storePicture(const std::string& workspaceId, const std::string& computerId,
                    const std::string& jobId, std::string jpeg, std::string url, std::string title);
  std::shared_ptr<const std::string> picture(const std::string& computerId);
  // The computer is gone: its picture and its turn with it.
  void drop(const std::string& computerId);
  // On the ticker: ends turns idle longer than the setting.
  void sweep(int64_t nowMs);

 private:
  struct Control {
    std::string personId;
    std::string name;
    int64_t lastActivityMs = 0;
  };
  struct Entry {
    std::string workspaceId;
    std::shared_ptr<const std::string> jpeg;
    Json frame;  // null until the first picture
    std::optional<Control> control;
    BrowserActor lastActor;
    int64_t lastAt = 0;
  };
  static Json controlJson(const std::optional<Control>& control);

  Services& s_;
  std::mutex mutex_;
  std::condition_variable released_;
  std::map<std::string, Entry> entries_;             // by computer id
  std::map<std::string, BrowserActor> actorsByJob_;  // calls in flight
};

BrowserHub& browserHub(Services& s);

}  // namespace murra::cloud
