// The people's side of computers: connect (any member), rename, new key and remove (the
// person who connected it, owners and admins). The answer with a key also carries the
// ready-made start commands for a runner on this machine.
#include "areas/computers/computer_routes.h"
#include "areas/auth/access.h"
#include "areas/computers/browser_hub.h"
#include "areas/computers/computer_keys.h"
#include "areas/computers/runner_hub.h"
#include "areas/records/records.h"
#include "core/crypto.h"
#include "core/text.h"
#include "events/events.h"

namespace murra::cloud {

namespace {

constexpr const char* kImage = "localhost/orvex-murra-runner";

// The name is trimmed before counting, and its length is counted in UTF-8 characters, not bytes.
// For example, "  Büro " becomes "Büro", which has length 4.
std::string checkedName(const Json& body) {
  std::string name = trim(requiredString(body, "name"));
  long length = utf8Length(name);
  if (length < 1 || length > 40) invalidField("name", "must have 1 to 40 characters");
  return name;
}

// A missing record and a record that is not an object both answer 404.
Json computerOf(Services& s, const Member& m, const std::string& id) {
  auto computer = getRecord(s, m.workspaceId, "computer", id);
  if (!computer || !computer->is_object()) throw HttpError(404, "not_found");
  return *computer;
}

// Workspace admins and the person who connected the computer may manage it; anyone else gets 403.
void requireManager(const Member& m, const Json& computer) {
  if (m.isAdmin() || computer.value("createdBy", "") == m.personId) return;
  throw HttpError(403, "forbidden");
}

// The cloud's address as a container sees it: loopback becomes the engine's host name.
std::string containerUrl(std::string url) {
  for (const char* loopback : {"//127.0.0.1", "//localhost"}) {
    auto at = url.find(loopback);
    if (at != std::string::npos) {
      url.replace(at, std::string(loopback).size(), "//host.docker.internal");
    }
  }
  return url;
}

}  // namespace

Json runnerCommands(Services& s, const std::string& computerId, const std::string& key) {
  const std::string& url = s.publicUrl;
  // The container and its work volume are named after the computer id, so each computer gets its
  // own container and its own persistent /work folder. The runner reads its address and key from
  // the environment.
  std::string docker = "docker run -d --name murra-runner-" + computerId +
                       " --restart unless-stopped --label de.orvex.murra.computer=" + computerId +
                       " --label com.centurylinklabs.watchtower.enable=false"
                       " --add-host=host.docker.internal:host-gateway -e MURRA_URL=" +
                       containerUrl(url) + " -e MURRA_RUNNER_TOKEN=" + key + " -v murra-work-" +
                       computerId + ":/work " + kImage;
  // serverReachable and server are always false and empty here, and the node command uses the
  // public URL unchanged.
  return {{"url", url},
          {"serverReachable", false},
          {"server", ""},
          {"build", std::string("docker build -t ") + kImage + " runner"},
          {"docker", docker},
          {"node", "MURRA_URL=" + url + " MURRA_RUNNER_TOKEN=" + key + " node runner/runner.mjs"}};
}

void registerComputerRoutes(Router& router, Services& s) {
  // Any member may connect a computer. It starts offline, its key is issued right after the record
  // is stored, and the 201 answer carries the plain key together with the commands.
  router.post("/api/computers", [&s](Request& r) {
    Member m = requireMember(s, r);
    std::string name = checkedName(r.jsonObject());
    Json computer = {{"id", randomId("pc_")},
                     {"name", name},
                     {"status", "offline"},
                     {"createdBy", m.personId},
                     {"lastSeen", nullptr}};
    putRecord(s, m.workspaceId, "computer", computer);
    std::string key = issueRunnerKey(s, m.workspaceId, computer["id"]);
    return jsonResponse({{"computer", computer},
                         {"token", key},
                         {"commands", runnerCommands(s, computer["id"], key)}},
                        201);
  });

  router.post("/api/computers/:computer/token", [&s](Request& r) {
    Member m = requireMember(s, r);
    Json computer = computerOf(s, m, r.param("computer"));
    requireManager(m, computer);
    std::string id = computer["id"];
    // A new key is issued before the running runner is stopped, so the computer never loses its
    // key row in between.
    std::string key = issueRunnerKey(s, m.workspaceId, id);
    // The old key no longer opens anything, and its runner is told so at once.
    runnerHub(s).stop(id, "revoked", "computer_offline", true);
    return jsonResponse({{"token", key}, {"commands", runnerCommands(s, id, key)}});
  });

  router.patch("/api/computers/:computer", [&s](Request& r) {
    Member m = requireMember(s, r);
    Json computer = computerOf(s, m, r.param("computer"));
    requireManager(m, computer);
    computer["name"] = checkedName(r.jsonObject());
    putRecord(s, m.workspaceId, "computer", computer);
    return jsonResponse({{"computer", computer}});
  });

  // The key is dropped first so the runner cannot reconnect. After that the live runner and
  // browser are stopped, the record deleted and the deletion published.
  router.del("/api/computers/:computer", [&s](Request& r) {
    Member m = requireMember(s, r);
    Json computer = computerOf(s, m, r.param("computer"));
    requireManager(m, computer);
    std::string id = computer["id"];
    dropRunnerKey(s, m.workspaceId, id);
    runnerHub(s).stop(id, "revoked", "computer_removed", false);
    browserHub(s).drop(id);
    deleteRecord(s, m.workspaceId, "computer", id);
    s.hub.publish(m.workspaceId, events::computerDeleted(id));
    // Other clients keep a bot's computer id until they hear otherwise.
    for (Json bot : recordsWhere(s, m.workspaceId, "bot", "computerId", id)) {
      // Each bot that pointed at this computer is rewritten with an empty computerId, so it no
      // longer gets the computer tools.
      bot["computerId"] = "";
      putRecord(s, m.workspaceId, "bot", bot);
    }
    return jsonResponse({{"ok", true}});
  });
}

}  // namespace murra::cloud
