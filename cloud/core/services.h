// What every area shares: settings, storage, the cloud clock, the event hub, the abuse brakes,
// the mail outbox, one pool of worker threads for blocking work and one ticker for timers.
// The composition root (app.cpp) makes one Services and hands it to every area.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "core/clock.h"
#include "core/settings.h"
#include "core/ticker.h"
#include "core/work_pool.h"
#include "events/event_hub.h"
#include "limits/rate_limit.h"
#include "mail/outbox.h"
#include "storage/database.h"

namespace murra::cloud {

struct Member;
struct BootstrapAnswer;

// Adds an area's keys to the bootstrap answer of `member`.
using BootstrapPart = std::function<void(const Member& member, BootstrapAnswer& answer)>;

struct Services {
  Settings settings;
  std::unique_ptr<Database> db;
  Clock clock;
  EventHub hub;
  RateLimiter limiter;
  Outbox outbox;
  std::string publicUrl;  // the cloud's own origin, known once the port is bound
  std::vector<BootstrapPart> bootstrapParts;

  int64_t now() const { return clock.nowMs(); }

  // The one `T` of these services, made by `make` on first use: long-lived state that one area
  // owns and others call (the reply engine). It ends after the pool and the ticker stop.
  template <class T>
  T& shared(const std::function<std::unique_ptr<T>()>& make) {
    std::lock_guard lock(sharedMutex_);
    auto& slot = shared_[std::type_index(typeid(T))];
    if (!slot) slot = std::shared_ptr<T>(make());
    return *static_cast<T*>(slot.get());
  }

 private:
  std::recursive_mutex sharedMutex_;  // a maker may ask for another shared object
  std::map<std::type_index, std::shared_ptr<void>> shared_;

 public:
  // Declared last, so they stop first: their work uses everything above.
  WorkPool pool;
  Ticker ticker{clock};
};

}  // namespace murra::cloud
