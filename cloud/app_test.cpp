// The composition root takes an area's migrations, routes, bootstrap part and timers from its
// descriptor alone.
#include "app.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace murra::cloud {

namespace {

std::atomic<int> notesTicks{0};

Area notesArea(Services& s) {
  Area area;
  area.name = "notes";
  area.migrations = {{"notes", 1, "CREATE TABLE notes (id TEXT PRIMARY KEY, text TEXT NOT NULL);"},
                     {"notes", 2, "INSERT INTO notes (id, text) VALUES ('n1', 'first');"}};
  area.routes = [&s](Router& router) {
    router.get("/api/notes/:id", [&s](Request& r) {
      auto row = s.db->queryOne("SELECT text FROM notes WHERE id = ?", {r.param("id")});
      if (!row) throw HttpError(404, "not_found");
      return jsonResponse({{"text", row->text(0)}});
    });
  };
  area.jobs.push_back({"notes tick", 1000, [](int64_t) { ++notesTicks; }});
  return area;
}

class TempFolder {
 public:
  TempFolder() {
    path_ =
        std::filesystem::temp_directory_path() / ("murra-app-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(path_);
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  std::string path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

Response get(App& app, const std::string& path) {
  Request request;
  request.method = "GET";
  request.path = path;
  return app.handle(request);
}

}  // namespace

TEST(App, TakesMigrationsRoutesAndTimersFromAnAreaDescriptor) {
  TempFolder folder;
  Settings settings;
  settings.dataDir = folder.path();
  {
    App app(settings, {&notesArea});
    Response found = get(app, "/api/notes/n1");
    EXPECT_EQ(found.status, 200);
    EXPECT_EQ(Json::parse(found.body)["text"], "first");
    EXPECT_EQ(get(app, "/api/notes/n2").status, 404);
    // No other area was wired: the cloud's own routes are absent.
    EXPECT_EQ(get(app, "/api/bootstrap").status, 404);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (notesTicks == 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_GE(notesTicks.load(), 1);
  }
  // Opened again, the applied steps are not run twice (step 2 would fail on its primary key).
  App again(settings, {&notesArea});
  EXPECT_EQ(get(again, "/api/notes/n1").status, 200);
}

TEST(App, WiresEveryCloudArea) {
  TempFolder folder;
  Settings settings;
  settings.dataDir = folder.path();
  App app(settings);
  // A route of an area that is not among the first ones answers; the routes of test control do
  // not exist without the switch.
  EXPECT_EQ(get(app, "/api/spend").status, 401);
  EXPECT_EQ(get(app, "/dev/outbox").status, 404);
  auto migrated = app.services().db->query("SELECT DISTINCT module FROM schema_migrations", {});
  EXPECT_GE(migrated.size(), 6u);
}

}  // namespace murra::cloud
