// Phone numbers of the person and of bots: GET /api/phone/numbers and POST, PATCH and DELETE
// /api/bots/{id}/phone. The cloud checks what it knows (the bot, who manages its number, the
// body) and leaves the rest to the telephony, which here refuses.
#include "areas/phone/telephony.h"
#include "areas/records/records.h"
#include "core/area.h"

namespace murra::cloud {

namespace {

// The bot, when the person may manage its number: anyone while it has none, else its owner.
Json managedBot(Services& s, const Member& m, const std::string& botId) {
  auto bot = getRecord(s, m.workspaceId, "bot", botId);
  if (!bot || !bot->is_object()) throw HttpError(404, "not_found");
  auto phone = bot->find("phone");
  if (phone != bot->end() && phone->is_object() &&
      phone->value("ownerId", std::string()) != m.personId) {
    throw HttpError(403, "forbidden", "Only the owner of the number can change it.");
  }
  return *bot;
}

int64_t numberIdOf(const Json& body) {
  auto it = body.find("numberId");
  if (it == body.end() || !it->is_number_integer()) invalidField("numberId", "must be an integer");
  return it->get<int64_t>();
}

Response withPhone(Services& s, const Member& m, Json bot, Json phone) {
  if (phone.is_null()) {
    bot.erase("phone");
  } else {
    bot["phone"] = std::move(phone);
  }
  putRecord(s, m.workspaceId, "bot", bot);
  return jsonResponse({{"bot", bot}});
}

void registerPhoneRoutes(Router& router, Services& s) {
  router.get("/api/phone/numbers", [&s](Request& r) {
    Member m = requireMember(s, r);
    Json numbers = Json::array();
    for (const auto& n : telephony(s).numbers(m)) {
      Json entry = {{"id", n.id}, {"number", n.number}, {"outbound", n.outbound}};
      if (!n.label.empty()) entry["label"] = n.label;
      numbers.push_back(std::move(entry));
    }
    return jsonResponse({{"numbers", numbers}});
  });

  router.post("/api/bots/:bot/phone", [&s](Request& r) {
    Member m = requireMember(s, r);
    Json body = r.jsonObject();
    Json bot = managedBot(s, m, r.param("bot"));
    int64_t numberId = numberIdOf(body);
    return withPhone(s, m, bot, telephony(s).assign(m, r.param("bot"), numberId));
  });

  router.patch("/api/bots/:bot/phone", [&s](Request& r) {
    Member m = requireMember(s, r);
    Json body = r.jsonObject();
    Json bot = managedBot(s, m, r.param("bot"));
    if (body.contains("numberId")) {
      return withPhone(s, m, bot, telephony(s).assign(m, r.param("bot"), numberIdOf(body)));
    }
    auto inbound = optionalBool(body, "inbound");
    if (!inbound) invalidField("inbound", "or numberId is missing");
    return withPhone(s, m, bot, telephony(s).setInbound(m, r.param("bot"), *inbound));
  });

  router.del("/api/bots/:bot/phone", [&s](Request& r) {
    Member m = requireMember(s, r);
    Json bot = managedBot(s, m, r.param("bot"));
    telephony(s).release(m, r.param("bot"));
    return withPhone(s, m, bot, nullptr);
  });
}

}  // namespace

Area phoneArea(Services& s) {
  Area area;
  area.name = "phone";
  area.routes = [&s](Router& router) { registerPhoneRoutes(router, s); };
  return area;
}

}  // namespace murra::cloud
