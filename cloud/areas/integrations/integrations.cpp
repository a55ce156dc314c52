// Integrations live in an Orvex account, and this cloud is connected to no Orvex platform: the
// list is empty and every single integration is unknown. `write` is the session's own access,
// the same as the bootstrap's hubWrite.
#include "areas/integrations/integrations.h"

#include "areas/auth/access.h"
#include "areas/chats/chat_store.h"

namespace murra::cloud {

namespace {

void registerIntegrationRoutes(Router& router, Services& s) {
  router.get("/api/integrations", [&s](Request& r) {
    requireMember(s, r);
    return jsonResponse({{"integrations", Json::array()}, {"write", sessionHubWrite(s, r)}});
  });
  auto unknown = [&s](Request& r) -> Response {
    requireMember(s, r);
    throw HttpError(404, "not_found", "No integration is connected here.");
  };
  router.get("/api/integrations/:integration/actions", unknown);
  router.get("/api/integrations/:integration/permissions", unknown);
  router.put("/api/integrations/:integration/permissions", unknown);
  router.post("/api/integrations/:integration/test", unknown);
  router.get("/api/integrations/:integration", unknown);
  router.del("/api/integrations/:integration", unknown);
}

}  // namespace

std::string integrationsPromptNote(Services& s, const Json& chat) {
  for (const auto& id : chatMembers(chat)) {
    auto person = findPerson(s, id);
    if (person && person->botsUseHub) {
      return "\n\nPeople here allowed you to use the integrations of their Orvex account "
             "(calendar, CRM, help desk, shop), but this Murra Cloud is connected to no Orvex "
             "platform: no integration can be reached from here. Never claim to have looked "
             "something up in an integration or to have changed anything there; say plainly "
             "that the integrations cannot be reached here.";
    }
  }
  return {};
}

Area integrationsArea(Services& s) {
  Area area;
  area.name = "integrations";
  area.routes = [&s](Router& router) { registerIntegrationRoutes(router, s); };
  return area;
}

}  // namespace murra::cloud
