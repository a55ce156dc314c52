// Bots that answer. When a person writes in a bot's direct chat, or in a group to a bot named
// with @name (or to the group's only bot), a job goes to the cloud's worker pool that
// asks the bot's model (Anthropic Messages for Claude, OpenAI-compatible chat completions for
// the others) and streams the answer into the chat: "message.created" with an empty text,
// "message.delta" pieces, "message.done" with the full text, framed by "bot.status" working
// and idle. A bot that cannot answer says why in a "note"; nothing here blocks the I/O loop.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "areas/keys/model_keys.h"
#include "core/area.h"
#include "models/model_settings.h"

namespace murra::cloud {

// How a reply ended: the bot answered (or stopped at an approval card), a note said why it did
// not, or it was dropped because its chat, its bot or the bot's place in the chat went away.
enum class ReplyOutcome { answered, noted, dropped };

struct ReplyJob {
  std::string workspaceId;
  std::string chatId;
  std::string botId;
  // A turn added after the chat's history (e.g. the outcome of the bot's approval request).
  std::string followUp;
  // Told how the reply ended, on the worker thread (a routine's run reports its outcome).
  std::function<void(ReplyOutcome)> onEnd = {};
};

class ReplyEngine {
 public:
  ReplyEngine(Services& s, const ModelSettings& settings, const KeyVault& vault);
  ReplyEngine(const ReplyEngine&) = delete;
  ReplyEngine& operator=(const ReplyEngine&) = delete;

  // Queues the reply on the worker pool.
  void enqueue(ReplyJob job);
  // Queues the replies a person's new text message in `chat` calls for.
  void afterPersonMessage(const std::string& workspaceId, const Json& chat,
                          const std::string& text);
  // The bots that a text in the chat addresses (see above), in order.
  std::vector<std::string> addressedBots(const std::string& workspaceId, const Json& chat,
                                         const std::string& text);

  const ModelSettings& settings() const { return settings_; }
  // Shows the bot "waiting" while an approval it asked for is pending, else "idle"; a bot at
  // work keeps "working" until its reply ends.
  void refreshStatus(const std::string& workspaceId, const std::string& botId);

 private:
  ReplyOutcome run(const ReplyJob& job);
  void setStatus(const std::string& workspaceId, const std::string& botId, bool working);
  ReplyOutcome note(const ReplyJob& job, const std::string& de, const std::string& en,
                    const std::string& detail = {});

  Services& s_;
  const ModelSettings& settings_;
  const KeyVault& vault_;
  std::mutex mutex_;
  std::map<std::string, int> busy_;  // running jobs per workspace and bot
};

// The one reply engine of these services (made on first use).
ReplyEngine& replyEngine(Services& s);

}  // namespace murra::cloud
