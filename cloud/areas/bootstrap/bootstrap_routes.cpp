// GET /api/bootstrap (one snapshot of the workspace, assembled from every area's part) and
// GET /api/events (the live stream: "event: murra" frames, keep-alive comments). Both answer for
// the workspace the header names when the person belongs to it, else for another of theirs.
#include <memory>

#include "areas/auth/access.h"
#include "core/area.h"
#include "core/bootstrap_answer.h"
#include "core/crypto.h"

namespace murra::cloud {

namespace {

void registerBootstrapRoutes(Router& router, Services& s) {
  router.get("/api/bootstrap", [&s](Request& r) {
    auto answer = std::make_shared<BootstrapAnswer>();
    // One read of the store for the whole answer: every part sees the same state.
    s.db->snapshot([&] {
      auto member = memberWithFallback(s, r);
      if (!member) throw HttpError(403, "forbidden", "You belong to no workspace.");
      for (const auto& part : s.bootstrapParts) part(*member, *answer);
      // Hosted models and spend figures are not offered by this cloud (yet).
      if (!answer->fields.contains("spend")) answer->fields["spend"] = nullptr;
      if (!answer->fields.contains("orvexAi")) answer->fields["orvexAi"] = nullptr;
      // What this sign-in granted on the consent page, not what the person could grant.
      answer->fields["hubWrite"] = sessionHubWrite(s, r);
    });
    Response response;
    // Sent from the buffers the parts wrote, which the answer keeps until it is written.
    response.spliced.pieces = answer->pieces();
    response.spliced.owner = std::move(answer);
    response.header("cache-control", "no-store");
    return response;
  });

  router.get("/api/events", [&s](Request& r) {
    // The same choice of workspace as the bootstrap: a removed member reconnecting with the
    // old header must reach a working stream, whose reconnect bootstrap then moves the app.
    auto member = memberWithFallback(s, r);
    if (!member) throw HttpError(403, "forbidden", "You belong to no workspace.");
    Member m = *member;
    Response response;
    response.header("x-murra-workspace", m.workspaceId);
    response.contentType = "text/event-stream; charset=utf-8";
    response.header("cache-control", "no-store");
    response.header("x-accel-buffering", "no");
    // Kept by the hashed token, so signing out can end this sign-in's streams.
    std::string sessionKey = sha256(bearerToken(r));
    response.onStreamOpen = [&s, m, sessionKey](std::shared_ptr<StreamSink> sink) {
      sink->send(": connected\n\n");
      s.hub.subscribe(m.workspaceId, m.personId, std::move(sink), sessionKey);
    };
    return response;
  });
}

}  // namespace

Area bootstrapArea(Services& s) {
  Area area;
  area.name = "bootstrap";
  area.routes = [&s](Router& router) { registerBootstrapRoutes(router, s); };
  return area;
}

}  // namespace murra::cloud
