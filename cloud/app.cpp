#include "app.h"

#include <sys/stat.h>

#include <filesystem>

#include "areas/access.h"
#include "areas/areas.h"
#include "areas/conversation_area.h"
#include "core/crypto.h"
#include "storage/sqlite_database.h"

namespace murra::cloud {

App::App(Settings settings)
    : services_(std::make_unique<Services>()),
      cors_(settings.allowOrigins),
      files_(settings.webDir) {
  if (!initCrypto()) throw std::runtime_error("libsodium could not start");
  Services& s = *services_;
  s.settings = std::move(settings);
  std::filesystem::create_directories(s.settings.dataDir);
  ::chmod(s.settings.dataDir.c_str(), 0700);
  s.db = std::make_unique<SqliteDatabase>(s.settings.dataDir + "/murra-cloud.db");
  s.outbox.open(s.settings.dataDir + "/outbox");

  // Areas, in dependency order. A new area appends its migrations, routes and bootstrap part.
  std::vector<Migration> steps;
  for (auto list : {accessMigrations(), authMigrations(), teamMigrations(), recordMigrations(),
                    conversationMigrations()}) {
    steps.insert(steps.end(), list.begin(), list.end());
  }
  applyMigrations(*s.db, steps);

  registerAuthRoutes(router_, s);
  registerBootstrapRoutes(router_, s);
  registerTeamRoutes(router_, s);
  registerConversationAreas(router_, s);
  if (s.settings.testControl) registerDevRoutes(router_, s);

  addTeamBootstrap(s);
  addRecordBootstrap(s);
}

void App::setBoundPort(int port) {
  Services& s = *services_;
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
  if (response.contentType.rfind("application/json", 0) == 0) {
    response.header("x-content-type-options", "nosniff");
    bool cacheSet = false;
    for (auto& [name, value] : response.headers) cacheSet = cacheSet || name == "cache-control";
    if (!cacheSet) response.header("cache-control", "no-store");
  }
  cors.decorate(request, response);
}

static bool startsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

Response App::handle(Request& request) {
  if (request.method == "OPTIONS") return cors_.preflight(request);
  Response response;
  const std::string& path = request.path;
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
