/*
 * Builds the cloud from its areas and answers each HTTP request. The constructor runs every area's
 * maker against one shared Services, applies all of their migrations as a single list, then starts
 * each area and takes its routes, bootstrap part and jobs in list order before starting the
 * ticker. handle sends API paths to the router and other GET or HEAD requests to the static files,
 * and adds security and CORS headers to every answer, including deferred ones once they finish.
 */
#include "app.h"

#include <sys/stat.h>

#include <filesystem>

#include "core/crypto.h"
#include "storage/sqlite_database.h"

namespace murra::cloud {

// Every area, in dependency order: migrations apply, routes register and bootstrap parts run in
// this order. A new area is its folder (see areas/CMakeLists.txt) and one entry here.
#define MURRA_CLOUD_AREAS(AREA) \
  AREA(auth)                    \
  AREA(team)                    \
  AREA(records)                 \
  AREA(bootstrap)               \
  AREA(chats)                   \
  AREA(approvals)               \
  AREA(bots)                    \
  AREA(keys)                    \
  AREA(transcribe)              \
  AREA(vault)                   \
  AREA(integrations)            \
  AREA(computers)               \
  AREA(spend)                   \
  AREA(phone)                   \
  AREA(calls)                   \
  AREA(memories)                \
  AREA(followups)               \
  AREA(replies)                 \
  AREA(wake)                    \
  AREA(routines)                \
  AREA(releases)                \
  AREA(dev)

// Declares each area's maker by pasting "Area" onto its name, so auth becomes authArea(Services&).
#define MURRA_DECLARE_AREA(name) Area name##Area(Services& s);
MURRA_CLOUD_AREAS(MURRA_DECLARE_AREA)

std::vector<AreaMaker> cloudAreas() {
// The same list expands to function pointers, which keeps the order of the declarations.
#define MURRA_LIST_AREA(name) &name##Area,
  return {MURRA_CLOUD_AREAS(MURRA_LIST_AREA)};
}

App::App(Settings settings, const std::vector<AreaMaker>& areas)
    : services_(std::make_unique<Services>()),
      cors_(settings.allowOrigins),
      files_(settings.webDir) {
  if (!initCrypto()) throw std::runtime_error("libsodium could not start");
  Services& s = *services_;
  // Settings is moved only here, after the initializer list has already given cors_ and files_
  // what they need from it.
  s.settings = std::move(settings);
  std::filesystem::create_directories(s.settings.dataDir);
  ::chmod(s.settings.dataDir.c_str(), 0700);
  s.db = std::make_unique<SqliteDatabase>(s.settings.dataDir + "/murra-cloud.db");
  s.outbox.open(s.settings.dataDir + "/outbox");

  std::vector<Area> described;
  // Every maker runs before anything is migrated, so the full list of steps is known first.
  for (AreaMaker make : areas) described.push_back(make(s));
  std::vector<Migration> steps;
  for (const Area& area : described) {
    steps.insert(steps.end(), area.migrations.begin(), area.migrations.end());
  }
  // Migrations are applied before any start hook, route or job runs, so each area finds its tables
  // in place.
  applyMigrations(*s.db, steps);
  for (Area& area : described) {
    if (area.start) area.start();
    if (area.routes) area.routes(router_);
    if (area.bootstrap) s.bootstrapParts.push_back(std::move(area.bootstrap));
    for (auto& job : area.jobs) s.ticker.add(std::move(job));
  }
  // The ticker starts only after every area's jobs have been added.
  s.ticker.start();
}

void App::setBoundPort(int port) {
  Services& s = *services_;
  // A configured public URL wins, without its trailing slashes, so one ending in "//" loses both.
  if (!s.settings.publicUrl.empty()) {
    s.publicUrl = s.settings.publicUrl;
    while (!s.publicUrl.empty() && s.publicUrl.back() == '/') s.publicUrl.pop_back();
    return;
  }
  std::string host = s.settings.listen;
  if (host == "0.0.0.0" || host == "::") host = "127.0.0.1";
  if (host.find(':') != std::string::npos) host = "[" + host + "]";
  s.publicUrl = "http://" + host + ":" + std::to_string(port);
}

// Headers every answer carries: no sniffing and no caching of JSON, and the CORS headers.
static void decorateAnswer(const Cors& cors, const Request& request, Response& response) {
  // This is a prefix test, so "application/json; charset=utf-8" also counts as JSON.
  if (response.contentType.rfind("application/json", 0) == 0) {
    response.header("x-content-type-options", "nosniff");
    bool cacheSet = false;
    // A cache-control header set by the handler is kept, and no-store is only the default.
    for (auto& [name, value] : response.headers) cacheSet = cacheSet || name == "cache-control";
    if (!cacheSet) response.header("cache-control", "no-store");
  }
  cors.decorate(request, response);
}

static bool startsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

Response App::handle(Request& request) {
  // Preflight requests are answered by CORS alone, before any routing.
  if (request.method == "OPTIONS") return cors_.preflight(request);
  Response response;
  const std::string& path = request.path;
  // Anything under /api or /dev goes to the router even when no route matches, so an unknown API
  // path never falls through to a file.
  bool apiSpace =
      startsWith(path, "/api/") || startsWith(path, "/dev/") || path == "/api" || path == "/dev";
  if (router_.knows(path) || apiSpace) {
    response = router_.dispatch(request);
  } else if (request.method == "GET" || request.method == "HEAD") {
    if (auto file = files_.serve(path)) {
      response = std::move(*file);
    } else {
      response = errorResponse(404, "not_found");
    }
  } else {
    response = errorResponse(404, "not_found");
  }
  if (response.deferred) {
    auto finishLater = std::move(response.deferred);
    // The headers can only be added when the answer finishes, so the continuation is wrapped. It
    // holds a copy of the request and captures this, so the App must outlive every deferred
    // answer.
    response.deferred = [this, request, finishLater](std::function<void(Response)> done) {
      finishLater([this, request, done](Response finished) {
        decorateAnswer(cors_, request, finished);
        done(std::move(finished));
      });
    };
    return response;
  }
  decorateAnswer(cors_, request, response);
  return response;
}

}  // namespace murra::cloud
