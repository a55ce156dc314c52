// Approvals: a bot's request (a message of kind "approval") is decided once, by its named
// decider or, when none is named, by any member who sees the chat. It expires after a set
// time, checked on a timer that reads the cloud's clock (so test control can move it). A
// refused decider is sent the approval's true state; the decision goes back to the bot.
#include <mutex>

#include "areas/chat_store.h"
#include "areas/conversation_area.h"
#include "areas/records.h"
#include "areas/replies.h"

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

}  // namespace

void expireApprovals(Services& s, int approvalSeconds) {
  std::lock_guard lock(approvalMutex);
  auto rows = s.db->query(
      "SELECT workspace_id, body FROM records WHERE kind = 'message' AND approval_id IS NOT NULL"
      " AND json_extract(body, '$.state') = 'pending'",
      {});
  int64_t now = s.now();
  for (auto& row : rows) {
    Json message = Json::parse(row.text(1), nullptr, false);
    if (!message.is_object() || now < deadlineOf(message, approvalSeconds)) continue;
    message["state"] = "expired";
    updateMessage(s, row.text(0), message);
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
      s.hub.publishTo(m.workspaceId, {m.personId},
                      {{"type", "message.updated"}, {"message", *message}});
    };
    std::string state = message->value("state", "pending");
    if (state == "pending" && s.now() >= deadlineOf(*message, replies.settings().approvalSeconds)) {
      (*message)["state"] = "expired";
      updateMessage(s, m.workspaceId, *message);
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

    // The bot that asked hears the outcome and may go on.
    std::string author = message->value("author", "");
    if (getRecord(s, m.workspaceId, "bot", author)) {
      auto row = s.db->queryOne("SELECT name FROM people WHERE id = ?", {m.personId});
      std::string who = row ? row->text(0) : "A person";
      std::string title = titleOf(*message, "en");
      replies.enqueue({m.workspaceId, message->value("chatId", ""), author,
                       "[" + who + (approved ? " approved" : " declined") + " your request" +
                           (title.empty() ? "" : " \"" + title + "\"") +
                           (approved ? ". Go ahead.]" : ". Do not do it.]")});
    }
    return jsonResponse({{"message", *message}});
  });
}

}  // namespace murra::cloud
