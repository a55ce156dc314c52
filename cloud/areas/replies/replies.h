// Bots that answer. When a person writes in a bot's direct chat, or in a group to a bot named
// with @name (or to the group's only bot), a job goes to a small pool of worker threads that
// asks the bot's model (Anthropic Messages for Claude, OpenAI-compatible chat completions for
// the others) and streams the answer into the chat: "message.created" with an empty text,
// "message.delta" pieces, "message.done" with the full text, framed by "bot.status" working
// and idle. A bot that cannot answer says why in a "note"; nothing here blocks the I/O loop.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app.h"
#include "areas/model_keys.h"
#include "areas/model_settings.h"

namespace murra::cloud {

struct ReplyJob {
  std::string workspaceId;
  std::string chatId;
  std::string botId;
  // A turn added after the chat's history (e.g. the outcome of the bot's approval request).
  std::string followUp;
};

class ReplyEngine {
 public:
  ReplyEngine(Services& s, ModelSettings settings, const std::string& keyFile);
  ~ReplyEngine();
  ReplyEngine(const ReplyEngine&) = delete;
  ReplyEngine& operator=(const ReplyEngine&) = delete;

  // Starts the worker threads and the once-a-second `tick` (approval expiry).
  void start(std::function<void()> tick);
  void enqueue(ReplyJob job);
  // Runs `task` on a worker thread (blocking work that must stay off the I/O loop).
  void runOffLoop(std::function<void()> task);
  // Queues the replies a person's new text message in `chat` calls for.
  void afterPersonMessage(const std::string& workspaceId, const Json& chat,
                          const std::string& text);
  // The bots that a text in the chat addresses (see above), in order.
  std::vector<std::string> addressedBots(const std::string& workspaceId, const Json& chat,
                                         const std::string& text);

  const ModelSettings& settings() const { return settings_; }
  const KeyVault& vault() const { return vault_; }

 private:
  void work();
  void run(const ReplyJob& job);
  void setStatus(const std::string& workspaceId, const std::string& botId, bool working);
  void note(const ReplyJob& job, const std::string& de, const std::string& en,
            const std::string& detail = {});

  Services& s_;
  ModelSettings settings_;
  KeyVault vault_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::mutex tickMutex_;
  std::condition_variable tickWake_;
  std::deque<std::function<void()>> queue_;
  std::map<std::string, int> busy_;  // running jobs per workspace and bot
  std::atomic<bool> stopping_{false};
  std::vector<std::thread> threads_;
};

}  // namespace murra::cloud
