// The cloud's composition root: one Services for every area, and the list of areas (app.cpp)
// whose migrations, routes, bootstrap parts and timers it wires up. See core/area.h.
#pragma once

#include <memory>
#include <vector>

#include "core/area.h"
#include "core/services.h"
#include "http/cors.h"
#include "http/router.h"
#include "http/static_files.h"

namespace murra::cloud {

// Every area of the cloud, in dependency order.
std::vector<AreaMaker> cloudAreas();

class App {
 public:
  // Opens the data folder and database, applies every area's migrations, registers its routes,
  // bootstrap part and timers and starts the ticker; throws on a fatal fault.
  explicit App(Settings settings, const std::vector<AreaMaker>& areas = cloudAreas());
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
