// One area of the cloud as the composition root sees it: its schema steps, its routes, its part
// of the bootstrap answer and its timers. Each area folder has one function that answers its
// descriptor; app.cpp lists those functions once, in dependency order.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/services.h"
#include "core/ticker.h"
#include "http/router.h"
#include "storage/migrations.h"

namespace murra::cloud {

struct Area {
  std::string name;
  std::vector<Migration> migrations;
  std::function<void(Router& router)> routes;  // registers the area's endpoints
  BootstrapPart bootstrap;                     // none when empty
  std::vector<TickJob> jobs;                   // timers on the shared ticker
  std::function<void()> start;                 // once after the migrations, before any request
};

using AreaMaker = Area (*)(Services& s);

}  // namespace murra::cloud
