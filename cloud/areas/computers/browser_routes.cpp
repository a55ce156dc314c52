/*
 * Serves a computer's remote browser over HTTP: members read its state and latest JPEG, take or
 * release control, and send actions while they steer; runners upload pictures with their runner
 * key. Every member route first loads the computer from the member's workspace, so an id from
 * another workspace answers 404. Actions are checked, then run on the worker pool with a deferred
 * answer, since the runner may take up to BrowserHub::kCallSeconds.
 */
#include "areas/computers/browser_routes.h"

#include "areas/auth/access.h"
#include "areas/computers/browser_actions.h"
#include "areas/computers/browser_hub.h"
#include "areas/computers/computer_keys.h"
#include "areas/records/records.h"
#include "core/strict_text.h"
#include "core/text.h"

namespace murra::cloud {

namespace {

constexpr const char* kJpegType = "image/jpeg";

Json computerOf(Services& s, const Member& m, const std::string& id) {
  auto computer = getRecord(s, m.workspaceId, "computer", id);
  if (!computer || !computer->is_object()) throw HttpError(404, "not_found");
  return *computer;
}

// Who may take the browser: the person who connected the computer, owners and admins.
bool maySteer(const Member& m, const Json& computer) {
  // Only admins and the member named as the computer's createdBy may steer; other members may
  // still watch.
  return m.isAdmin() || computer.value("createdBy", "") == m.personId;
}

Json stateFor(Services& s, const Member& m, const Json& computer) {
  return browserHub(s).state(computer.value("id", ""), maySteer(m, computer));
}

// The answer to a person's action, once the runner answered or the wait ended.
Response actAnswer(Services& s, const Member& m, const Json& computer,
                   const BrowserOutcome& outcome) {
  const std::string& e = outcome.error;
  // A page that did not load still shows the browser's own error page: a picture like any other.
  if (e.empty() || e == "navigation_failed") return jsonResponse(stateFor(s, m, computer));
  // "computer_removed" is treated like offline: both answer 503.
  if (e == "computer_offline" || e == "computer_removed") {
    return errorResponse(503, "computer_offline");
  }
  if (e == "no_browser") return errorResponse(503, "no_browser");
  if (e == "timeout") return errorResponse(504, "timeout");
  // Every other error, "invalid_action" among them, answers 502 "browser_failed".
  return errorResponse(502, "browser_failed");
}

// A page's address or title as the runner sent it (percent-encoded), cut to `maxBytes`; bytes
// that are no UTF-8 leave it empty rather than break every answer that carries it.
std::string pageText(const std::string& header, std::size_t maxBytes) {
  std::string text = urlDecode(header);
  // A header holding "%FF" decodes to a byte that is no UTF-8, so the text becomes empty.
  if (!validUtf8(text)) return {};
  return cutUtf8(text, maxBytes);
}

}  // namespace

void registerBrowserRoutes(Router& router, Services& s) {
  router.get("/api/computers/:computer/browser", [&s](Request& r) {
    Member m = requireMember(s, r);
    return jsonResponse(stateFor(s, m, computerOf(s, m, r.param("computer"))));
  });

  router.post("/api/computers/:computer/browser/control", [&s](Request& r) {
    Member m = requireMember(s, r);
    Json computer = computerOf(s, m, r.param("computer"));
    Json body = r.jsonObject();
    auto take = optionalBool(body, "take");
    if (!take) invalidField("take", "must be true or false");
    std::string id = computer.value("id", "");
    if (*take) {
      if (!maySteer(m, computer)) throw HttpError(403, "forbidden");
      auto person = findPerson(s, m.personId);
      if (!browserHub(s).take(m.workspaceId, id, m.personId, person ? person->name : "")) {
        throw HttpError(409, "browser_in_use");
      }
    } else {
      // Releasing needs no permission check, because release acts only when this member is the
      // steerer.
      browserHub(s).release(m.workspaceId, id, m.personId);
    }
    return jsonResponse(stateFor(s, m, computer));
  });

  router.post("/api/computers/:computer/browser/act", [&s](Request& r) {
    Member m = requireMember(s, r);
    Json computer = computerOf(s, m, r.param("computer"));
    std::string problem;
    // The typed text goes to the runner only; it is never logged.
    Json action = checkedBrowserAction(r.jsonObject(), false, problem);
    if (!problem.empty()) throw HttpError(400, "invalid_request", problem);
    // The check also restarts the member's idle time; a member who does not steer gets 409, and
    // the action never reaches the runner.
    if (!browserHub(s).steering(computer.value("id", ""), m.personId)) {
      throw HttpError(409, "not_in_control");
    }
    Response later;
    // The lambdas copy member, computer and action, since they run after this handler has
    // returned.
    later.deferred = [&s, m, computer, action](std::function<void(Response)> done) {
      s.pool.run([&s, m, computer, action, done] {
        BrowserOutcome outcome =
            browserHub(s).call(m.workspaceId, computer, action, {"person", m.personId});
        // Counting the finished call as activity keeps a long call from eating into the idle time;
        // its answer is ignored.
        browserHub(s).steering(computer.value("id", ""), m.personId);
        done(actAnswer(s, m, computer, outcome));
      });
    };
    return later;
  });

  router.get("/api/computers/:computer/browser/frame", [&s](Request& r) {
    Member m = requireMember(s, r);
    Json computer = computerOf(s, m, r.param("computer"));
    auto jpeg = browserHub(s).picture(computer.value("id", ""));
    if (!jpeg) throw HttpError(404, "not_found");
    Response response;
    response.contentType = kJpegType;
    response.body = *jpeg;
    // no-store, because the picture at this address changes with every frame.
    response.header("cache-control", "no-store");
    response.header("x-content-type-options", "nosniff");
    return response;
  });

  router.post("/runner/frame", [&s](Request& r) {
    // Computer and workspace come from the runner key's owner, not from the request, so a runner
    // posts pictures only for its own computer.
    auto owner = runnerKeyOwner(s, bearerToken(r));
    if (!owner) throw HttpError(401, "unauthorized");
    const std::string& jpeg = r.body;
    // A JPEG begins with the bytes FF D8; kMaxPictureBytes is 2 << 20, that is 2097152 bytes.
    if (jpeg.size() < 3 || jpeg.size() > BrowserHub::kMaxPictureBytes ||
        static_cast<unsigned char>(jpeg[0]) != 0xFF ||
        static_cast<unsigned char>(jpeg[1]) != 0xD8) {
      throw HttpError(400, "invalid_request", "the body must be a JPEG of at most 2 MB");
    }
    std::string url = pageText(r.header("x-murra-url"), 4096);
    std::string title = pageText(r.header("x-murra-title"), 300);
    // x-murra-job is empty when the picture follows no call; storePicture then credits the last
    // actor.
    browserHub(s).storePicture(owner->workspaceId, owner->computerId, r.header("x-murra-job"),
                               r.body, std::move(url), std::move(title));
    return jsonResponse({{"ok", true}});
  });
}

}  // namespace murra::cloud
