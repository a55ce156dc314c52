// Approvals: a bot's request (a message of kind "approval") is decided once, by its named
// decider or, when none is named, by any member who sees the chat. It expires after a set
// time, checked on a timer that reads the cloud's clock (so test control can move it). A
// refused decider is sent the approval's true state; the decision goes back to the bot.
// Bots ask through the reply tool ask_first (ask_first.h).
#include <iostream>
#include <mutex>

#include "areas/approvals/ask_first.h"
#include "areas/chats/chat_store.h"
#include "areas/computers/computer_approval.h"
#include "areas/memories/remember.h"
#include "areas/records/records.h"
#include "areas/replies/replies.h"
#include "core/area.h"
#include "events/events.h"
#include "models/model_settings.h"

namespace murra::cloud {

namespace {

// Deciding and expiring never interleave for one approval.
std::mutex approvalMutex;

int64_t deadlineOf(const Json& message, int approvalSeconds) {
  if (message.contains("expiresAt") && message["expiresAt"].is_string()) {
    if (int64_t at = parseIsoTime(message["expiresAt"].get<std::string>())) return at;
  }
  int64_t at = parseIsoTime(message.value("at", ""));
  return at + int64_t{approvalSeconds} * 1000;
}

std::string titleOf(const Json& message, const std::string& lang) {
  auto it = message.find("title");
  if (it != message.end() && it->is_object() && it->contains(lang) && (*it)[lang].is_string()) {
    return (*it)[lang].get<std::string>();
  }
  return {};
}

// Marks every pending approval whose time is up as "expired" and announces it.
void expireApprovals(Services& s, int approvalSeconds, int64_t now) {
  std::lock_guard lock(approvalMutex);
  for (auto& [workspaceId, message] : pendingApprovals(s)) {
    if (now < deadlineOf(message, approvalSeconds)) continue;
    message["state"] = "expired";
    updateMessage(s, workspaceId, message);
    settleComputerApproval(s, workspaceId, message, "");
    replyEngine(s).refreshStatus(workspaceId, message.value("author", ""));
  }
}

void registerApprovalRoutes(Router& router, Services& s, ReplyEngine& replies) {
  router.post("/api/approvals/:approval", [&s, &replies](Request& r) {
    Member m = requireMember(s, r);
    Json body = r.jsonObject();
    std::string decision = requiredString(body, "decision");
    if (decision != "approve" && decision != "decline") {
      invalidField("decision", "must be \"approve\" or \"decline\"");
    }
    std::unique_lock lock(approvalMutex);
    auto message = messageByApproval(s, m.workspaceId, r.param("approval"));
    if (!message || !message->is_object() ||
        !visibleChat(s, m.workspaceId, message->value("chatId", ""), m.personId)) {
      throw HttpError(404, "not_found");
    }
    auto tellTruth = [&] {
      s.hub.publishTo(m.workspaceId, {m.personId}, events::messageUpdated(*message));
    };
    std::string state = message->value("state", "pending");
    if (state == "pending" && s.now() >= deadlineOf(*message, replies.settings().approvalSeconds)) {
      (*message)["state"] = "expired";
      updateMessage(s, m.workspaceId, *message);
      settleComputerApproval(s, m.workspaceId, *message, "");
      replies.refreshStatus(m.workspaceId, message->value("author", ""));
      state = "expired";
    }
    if (state != "pending") {
      tellTruth();
      if (state == "expired") throw HttpError(409, "expired");
      throw HttpError(409, "already_decided");
    }
    std::string decider = message->value("decider", "");
    if (!decider.empty() && decider != m.personId) {
      tellTruth();
      throw HttpError(403, "forbidden", "Only the named person decides this.");
    }
    bool approved = decision == "approve";
    (*message)["state"] = approved ? "approved" : "declined";
    (*message)["decidedBy"] = m.personId;
    updateMessage(s, m.workspaceId, *message);
    lock.unlock();
    replies.refreshStatus(m.workspaceId, message->value("author", ""));
    auto person = findPerson(s, m.personId);
    std::string who = person ? person->name : "A person";

    // A command or a file write the bot asked for runs now, or is refused.
    if (settleComputerApproval(s, m.workspaceId, *message, who)) {
      return jsonResponse({{"message", *message}});
    }

    // A memory to keep is settled here; the bot is not woken for it.
    if (message->value("action", "") == "memory") {
      try {
        settleMemoryApproval(s, m.workspaceId, *message);
      } catch (const HttpError& e) {
        // The memory filled up meanwhile: the decision stands, the fact is not kept.
        std::cerr << "murra-cloud: approved memory not kept: " << e.code << std::endl;
      }
      return jsonResponse({{"message", *message}});
    }

    // The bot that asked hears the outcome and may go on.
    std::string author = message->value("author", "");
    if (getRecord(s, m.workspaceId, "bot", author)) {
      std::string title = titleOf(*message, "en");
      replies.enqueue({m.workspaceId, message->value("chatId", ""), author,
                       "[" + who + (approved ? " approved" : " declined") + " your request" +
                           (title.empty() ? "" : " \"" + title + "\"") +
                           (approved ? ". Go ahead.]" : ". Do not do it.]")});
    }
    return jsonResponse({{"message", *message}});
  });
}

}  // namespace

Area approvalsArea(Services& s) {
  Area area;
  area.name = "approvals";
  area.routes = [&s](Router& router) { registerApprovalRoutes(router, s, replyEngine(s)); };
  replyTools(s).add(askFirstTool());
  int approvalSeconds = modelSettings(s).approvalSeconds;
  area.jobs.push_back({"approval expiry", 500, [&s, approvalSeconds](int64_t now) {
                         expireApprovals(s, approvalSeconds, now);
                       }});
  return area;
}

}  // namespace murra::cloud
