// The cloud's composition root. Services holds what every area shares (settings, storage,
// clock, event hub, rate limiter, mail outbox); each area registers its migrations, routes and
// bootstrap contribution in app.cpp. A new area adds its own files and one line per list there.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "areas/outbox.h"
#include "areas/rate_limit.h"
#include "core/clock.h"
#include "core/settings.h"
#include "events/event_hub.h"
#include "http/cors.h"
#include "http/router.h"
#include "http/static_files.h"
#include "storage/database.h"
#include "storage/migrations.h"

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
};

class App {
 public:
  // Opens the data folder and database and applies migrations; throws on a fatal fault.
  explicit App(Settings settings);
  // Called once the listening port is known.
  void setBoundPort(int port);
  // Answers one request: preflights, the API routes, then the front end's files.
  Response handle(Request& request);
  Services& services() { return *services_; }

 private:
  std::unique_ptr<Services> services_;
  Router router_;
  Cors cors_;
  StaticFiles files_;
};

}  // namespace murra::cloud
