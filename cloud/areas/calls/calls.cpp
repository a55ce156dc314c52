// The calls area: GET /api/calls/{id}, the bootstrap's "calls" and "call.updated", each with
// the transcript only for the people in the call's chat.
#include "areas/calls/calls.h"

#include <algorithm>
#include <map>

#include "areas/auth/access.h"
#include "areas/records/records.h"
#include "core/bootstrap_answer.h"
#include "events/events.h"

namespace murra::cloud {

namespace {

// Who sees the call's transcript: the people who see its chat; nobody for a call without a
// chat (or whose chat is gone).
Audience transcriptReaders(Services& s, const std::string& workspaceId, const Json& call) {
  // A missing or non-text chatId gives an empty Audience, which reads treats as nobody.
  auto chatId = call.find("chatId");
  if (chatId == call.end() || !chatId->is_string()) return {};
  auto chat = getRecord(s, workspaceId, "chat", chatId->get<std::string>());
  if (!chat || !chat->is_object()) return {};
  return recordAudience(s, workspaceId, "chat", *chat);
}

// True for an audience open to everyone, or for one that lists the person.
bool reads(const Audience& readers, const std::string& personId) {
  return readers.everyone ||
         std::find(readers.people.begin(), readers.people.end(), personId) != readers.people.end();
}

// Takes its own copy, so the stored record passed in is left untouched.
Json withoutTranscript(Json call) {
  call["hasTranscript"] = false;
  call["transcript"] = Json::array();
  return call;
}

void registerCallRoutes(Router& router, Services& s) {
  router.get("/api/calls/:call", [&s](Request& r) {
    Member m = requireMember(s, r);
    auto call = getRecord(s, m.workspaceId, "call", r.param("call"));
    if (!call || !call->is_object()) throw HttpError(404, "not_found");
    return jsonResponse({{"call", callFor(s, m.workspaceId, *call, m.personId)}});
  });
}

BootstrapPart callBootstrap(Services& s) {
  return [&s](const Member& m, BootstrapAnswer& answer) {
    // Calls in the same chat share one audience lookup, so the cost is one recordAudience call per
    // chat rather than per call; calls without a chatId share the "" entry.
    std::map<std::string, bool> readsChat;  // chat id -> the person sees its transcripts
    std::vector<std::string> items;
    for (const auto& call : listRecords(s, m.workspaceId, "call")) {
      std::string chatId = call.value("chatId", std::string());
      auto known = readsChat.find(chatId);
      if (known == readsChat.end()) {
        known =
            readsChat.emplace(chatId, reads(transcriptReaders(s, m.workspaceId, call), m.personId))
                .first;
      }
      bool mine = known->second;
      // Each call is dumped to text here and spliced into the answer as it is by BootstrapAnswer.
      items.push_back((mine ? call : withoutTranscript(call)).dump());
    }
    answer.addRawList("calls", items);
  };
}

}  // namespace

Json callFor(Services& s, const std::string& workspaceId, const Json& call,
             const std::string& personId) {
  if (reads(transcriptReaders(s, workspaceId, call), personId)) return call;
  return withoutTranscript(call);
}

void announceCall(Services& s, const std::string& workspaceId, const Json& call) {
  auto readers = transcriptReaders(s, workspaceId, call);
  // An open audience gets one full event. Otherwise readers get the whole record and every other
  // member gets the stripped one, and each publish is skipped when its list is empty. With members
  // A, B and C and only A in the chat, A gets the transcript and B and C get hasTranscript false.
  if (readers.everyone) {
    s.hub.publish(workspaceId, events::callUpdated(call));
    return;
  }
  std::vector<std::string> others;
  for (const auto& id : memberIds(s, workspaceId)) {
    if (!reads(readers, id)) others.push_back(id);
  }
  if (!readers.people.empty()) {
    s.hub.publishTo(workspaceId, readers.people, events::callUpdated(call));
  }
  if (!others.empty()) {
    s.hub.publishTo(workspaceId, others, events::callUpdated(withoutTranscript(call)));
  }
}

// Calls have both a route and a bootstrap part.
Area callsArea(Services& s) {
  Area area;
  area.name = "calls";
  area.routes = [&s](Router& router) { registerCallRoutes(router, s); };
  area.bootstrap = callBootstrap(s);
  return area;
}

}  // namespace murra::cloud
