/*
 * Runs the periodic always-on checks for bots. On each tick, WakeChecker reads every bot's stored
 * last-check time, picks the bots that are due and marks each one as running. It then hands that
 * bot's chat list to the worker pool. There each chat gets its own streamed model call, built from
 * the bot's instructions and the chat's recent messages. A readable due answer posts a "wake"
 * system message and queues the bot's reply. The running set and the once-per-cause log set are
 * shared between the ticker and pool threads under one mutex, while last-check times live in the
 * wake_checks table.
 */
#include "areas/wake/wake.h"

#include <date/tz.h>

#include <chrono>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <tuple>
#include <vector>

#include "areas/auth/access.h"
#include "areas/chats/chat_store.h"
#include "areas/keys/model_keys.h"
#include "areas/records/records.h"
#include "areas/replies/replies.h"
#include "areas/spend/spend.h"
#include "areas/wake/wake_answer.h"
#include "core/strict_text.h"
#include "models/model_http.h"
#include "models/model_provider.h"
#include "models/model_settings.h"

namespace murra::cloud {

namespace {

// Waits are derived from this: a bot whose chats got messages since its last check waits 30
// minutes, and a quiet bot waits 3 hours (180 minutes).
constexpr int64_t kMinuteMs = 60 * 1000;
constexpr int64_t kAfterMessagesMs = 30 * kMinuteMs;
constexpr int64_t kQuietMs = 3 * 60 * kMinuteMs;
constexpr int kHistory = 20;
constexpr const char* kHaiku = "claude-haiku-5-5";
// An answer beyond this is no {"due":…} object; the rest is not read.
constexpr std::size_t kMaxAnswerBytes = 64 * 1024;

// One row per workspace and bot; setLastCheck upserts on this key, so a bot never has two rows.
std::vector<Migration> wakeMigrations() {
  return {{"wake", 1, R"SQL(
CREATE TABLE wake_checks (
  workspace_id TEXT NOT NULL,
  bot_id TEXT NOT NULL,
  last_check INTEGER NOT NULL,
  PRIMARY KEY (workspace_id, bot_id)
);
)SQL"}};
}

// Reads a field that is either a plain string or an object keyed by language, picking `lang`;
// anything else, or a missing language, gives an empty string.
std::string side(const Json& pair, const std::string& lang) {
  if (pair.is_string()) return pair.get<std::string>();
  if (pair.is_object() && pair.contains(lang) && pair[lang].is_string()) {
    return pair[lang].get<std::string>();
  }
  return {};
}

std::string workspaceZone(Services& s, const std::string& workspaceId) {
  auto row = s.db->queryOne("SELECT time_zone FROM workspaces WHERE id = ?", {workspaceId});
  // A missing workspace or an empty zone both fall back to "UTC".
  return row && !row->text(0).empty() ? row->text(0) : std::string("UTC");
}

// "Wednesday, 2026-12-16 15:04" as the workspace's zone reads the instant (UTC when unknown).
std::string localTime(int64_t epochMs, const std::string& zone) {
  using std::chrono::milliseconds;
  date::sys_time<milliseconds> instant{milliseconds(epochMs)};
  auto minutes = date::floor<std::chrono::minutes>(instant);
  // An unknown zone name makes make_zoned throw; the time is then formatted as UTC with " UTC"
  // appended, so the prompt still carries a usable time.
  try {
    return date::format("%A, %Y-%m-%d %H:%M", date::make_zoned(zone, minutes).get_local_time());
  } catch (const std::exception&) {
    return date::format("%A, %Y-%m-%d %H:%M", minutes) + " UTC";
  }
}

bool isAlwaysOn(const std::optional<Json>& bot) {
  return bot && bot->is_object() && bot->value("alwaysOn", false) == true;
}

// The model a bot's checks use: the workspace's choice, else Claude Haiku when the workspace
// has a Claude key, else the bot's own model.
std::string wakeModelOf(Services& s, const std::string& workspaceId, const Json& bot) {
  auto workspace = workspaceRecord(s, workspaceId);
  if (workspace && (*workspace)["wakeModel"].is_string()) {
    return (*workspace)["wakeModel"].get<std::string>();
  }
  // Only the key's presence is checked here; whether it works shows up later, when the call is
  // made.
  if (loadKey(s, keyVault(s), workspaceId, "anthropic")) return kHaiku;
  if (bot.contains("model") && bot["model"].is_object()) {
    return bot["model"].value("name", std::string(kDefaultModel));
  }
  return kDefaultModel;
}

struct Due {
  std::string workspaceId;
  std::string botId;
  int64_t lastCheck = 0;
  std::vector<std::string> chatIds;  // the chats to ask about
};

class WakeChecker {
 public:
  explicit WakeChecker(Services& s) : s_(s) {}

  // The timer's work: claims and starts the checks that are due at `nowMs`.
  void tick(int64_t nowMs) {
    // All last-check rows are read once per tick, so each bot below costs a map lookup instead of
    // a query.
    std::map<std::pair<std::string, std::string>, int64_t> last;
    for (auto& row : s_.db->query("SELECT workspace_id, bot_id, last_check FROM wake_checks",
                                  std::vector<DbValue>{})) {
      last[{row.text(0), row.text(1)}] = row.integer(2);
    }
    // SQLite's json_extract returns 1 for a JSON true, so only bots stored with alwaysOn true
    // match.
    for (auto& row : s_.db->query("SELECT workspace_id, id FROM records WHERE kind = 'bot'"
                                  " AND json_extract(body, '$.alwaysOn') = 1",
                                  std::vector<DbValue>{})) {
      std::string workspaceId = row.text(0);
      std::string botId = row.text(1);
      auto seen = last.find({workspaceId, botId});
      if (seen == last.end()) {
        // First seen on (stored that way, not switched on here): the waiting starts now.
        setLastCheck(workspaceId, botId, nowMs);
        continue;
      }
      // A check still working through its chats blocks a second one for the same bot.
      if (running(workspaceId, botId)) continue;
      Due due{workspaceId, botId, seen->second, {}};
      std::vector<std::string> all;
      for (const auto& chat : recordsWithMember(s_, workspaceId, "chat", botId)) {
        Audience audience = recordAudience(s_, workspaceId, "chat", chat);
        // Chats whose audience is nobody are never asked about, not even in the quiet case.
        if (!audience.everyone && audience.people.empty()) continue;
        std::string chatId = chat.value("id", "");
        all.push_back(chatId);
        if (parseIsoTime(newestMessageAt(s_, workspaceId, chatId)) > due.lastCheck) {
          due.chatIds.push_back(chatId);
        }
      }
      // Example: last check at 10:00 and a message at 10:10; a tick at 10:25 skips (10:25 <
      // 10:30), and the tick at 10:30 starts. Without new messages the first start is at 13:00.
      if (!due.chatIds.empty() ? nowMs < due.lastCheck + kAfterMessagesMs
                               : nowMs < due.lastCheck + kQuietMs) {
        continue;
      }
      // In the quiet case there is nothing new to point at, so every visible chat is asked.
      if (due.chatIds.empty()) due.chatIds = all;
      start(std::move(due), nowMs);
    }
  }

  void setLastCheck(const std::string& workspaceId, const std::string& botId, int64_t atMs) {
    s_.db->execute(
        "INSERT INTO wake_checks (workspace_id, bot_id, last_check) VALUES (?, ?, ?)"
        " ON CONFLICT (workspace_id, bot_id) DO UPDATE SET last_check = excluded.last_check",
        {workspaceId, botId, atMs});
  }

  // Besides the row, the bot's logged skip causes are dropped, so a later skip is logged again. A
  // bot switched back on without a row is handled by tick as first seen.
  void forget(const std::string& workspaceId, const std::string& botId) {
    s_.db->execute("DELETE FROM wake_checks WHERE workspace_id = ? AND bot_id = ?",
                   {workspaceId, botId});
    std::lock_guard lock(mutex_);
    std::erase_if(logged_, [&](const auto& entry) {
      return std::get<0>(entry) == workspaceId && std::get<1>(entry) == botId;
    });
  }

 private:
  bool running(const std::string& workspaceId, const std::string& botId) {
    std::lock_guard lock(mutex_);
    return running_.contains({workspaceId, botId});
  }

  // Logs a skipped check once per bot and cause, until a check of the bot runs again.
  void skipped(const std::string& workspaceId, const std::string& botId, const std::string& cause,
               const std::string& line) {
    {
      std::lock_guard lock(mutex_);
      // set::insert reports false for an entry already present, which is what keeps a repeated
      // cause from flooding the log.
      if (!logged_.insert({workspaceId, botId, cause}).second) return;
    }
    std::cerr << "murra-cloud: always-on check of bot " << botId << " in workspace " << workspaceId
              << " skipped: " << line << std::endl;
  }

  void ran(const std::string& workspaceId, const std::string& botId) {
    std::lock_guard lock(mutex_);
    std::erase_if(logged_, [&](const auto& entry) {
      return std::get<0>(entry) == workspaceId && std::get<1>(entry) == botId;
    });
  }

  // Checks what keeps the bot from being checked; answers whether it may go on.
  bool mayCheck(const std::string& workspaceId, const std::string& botId, const ModelId& model) {
    auto key = model.provider == "orvex" ? std::nullopt
                                         : loadKey(s_, keyVault(s_), workspaceId, model.provider);
    if (!key) {
      skipped(workspaceId, botId, "key", "the workspace has no key for " + model.provider);
      return false;
    }
    if (limitReached(s_, workspaceId)) {
      skipped(workspaceId, botId, "limit", "the workspace's AI limit for this month is reached");
      return false;
    }
    return true;
  }

  void start(Due due, int64_t nowMs) {
    auto bot = getRecord(s_, due.workspaceId, "bot", due.botId);
    // The bot may have been switched off or deleted since tick's query, so it is read again here.
    if (!isAlwaysOn(bot)) return;
    ModelId model = parseModelId(wakeModelOf(s_, due.workspaceId, *bot));
    if (!mayCheck(due.workspaceId, due.botId, model)) return;
    // Clears the logged skip causes, so a key or limit problem that returns after this run is
    // logged anew.
    ran(due.workspaceId, due.botId);
    // Claimed before the work starts, so the next look waits again from now.
    setLastCheck(due.workspaceId, due.botId, nowMs);
    {
      std::lock_guard lock(mutex_);
      running_.insert({due.workspaceId, due.botId});
    }
    // A false from checkChat stops the remaining chats. A thrown exception is logged and the loop
    // moves on to the next chat. The running mark is removed only after the loop, so tick skips
    // this bot until every chat is done.
    s_.pool.run([this, due = std::move(due), model] {
      for (const auto& chatId : due.chatIds) {
        if (s_.pool.stopping()) break;
        try {
          if (!checkChat(due, chatId, model)) break;
        } catch (const std::exception& e) {
          std::cerr << "murra-cloud: always-on check fault: " << e.what() << std::endl;
        }
      }
      std::lock_guard lock(mutex_);
      running_.erase({due.workspaceId, due.botId});
    });
  }

  // Asks the wake model about one chat and wakes the bot there when something is due. Answers
  // false when the bot's checks must stop (switched off, deleted, no key, limit reached).
  bool checkChat(const Due& due, const std::string& chatId, const ModelId& model) {
    auto bot = getRecord(s_, due.workspaceId, "bot", due.botId);
    if (!isAlwaysOn(bot)) return false;
    auto chat = getRecord(s_, due.workspaceId, "chat", chatId);
    // A chat deleted since tick is skipped without stopping the other chats.
    if (!chat || !chat->is_object()) return true;
    // Checked again per chat, since one chat's usage can reach the monthly limit before the next
    // chat.
    if (!mayCheck(due.workspaceId, due.botId, model)) return false;
    auto key = loadKey(s_, keyVault(s_), due.workspaceId, model.provider);
    if (!key) return false;
    const ModelSettings& settings = modelSettings(s_);
    std::string name = bot->value("name", "Bot");

    ModelRequest request{providerBaseUrl(settings, model.provider, *key),
                         model.model,
                         systemPrompt(*bot),
                         {{"user", chatPrompt(due, *chat), {}, {}}},
                         {}};
    if (model.provider == "anthropic") {
      auto mapped = settings.claudeModels.find(model.model);
      if (mapped != settings.claudeModels.end()) request.model = mapped->second;
    }
    const ModelProvider& provider = modelProvider(model.provider);
    HttpCall call = provider.streamingCall(request);
    call.totalSeconds = 120;
    for (auto& header : authHeaders(model.provider, key->secret)) call.headers.push_back(header);
    call.keepGoing = [this] { return !s_.pool.stopping(); };
    StreamOutcome out;
    std::string text;
    SseReader reader([&](const std::string&, const std::string& data) {
      provider.readEvent(data, out, [&](const std::string& piece) {
        // The answer is capped at kMaxAnswerBytes; a piece that would push the text past the cap
        // is dropped, and readWakeAnswer then refuses what is left.
        if (text.size() + piece.size() <= kMaxAnswerBytes) text += piece;
      });
    });
    HttpResult result = httpStream(
        call, [&](std::string_view chunk) { return reader.feed(chunk) && !s_.pool.stopping(); });
    // Usage is booked whenever the provider reported tokens, even when the call below is counted
    // as failed.
    if (out.inputTokens > 0 || out.outputTokens > 0) {
      bookUsage(s_, settings, due.workspaceId,
                {due.botId, name, model.provider, model.model, out.inputTokens, out.outputTokens});
    }
    std::string where = "bot " + due.botId + " in chat " + chatId;
    // A transport or provider failure only skips this chat; returning true lets the next chat
    // still be asked.
    if (result.status < 200 || result.status >= 300 || !out.error.empty()) {
      std::cerr << "murra-cloud: always-on check of " << where << " failed: "
                << (result.status == 0 ? result.error : "HTTP " + std::to_string(result.status))
                << std::endl;
      return true;
    }
    WakeAnswer answer = readWakeAnswer(text);
    if (!answer.problem.empty()) {
      std::cerr << "murra-cloud: always-on check of " << where
                << " counted as not due, the answer was unreadable: " << answer.problem
                << std::endl;
      return true;
    }
    // A readable not-due answer needs no log line.
    if (!answer.due) return true;
    // Switched off or gone while the model thought: nothing is posted.
    if (!isAlwaysOn(getRecord(s_, due.workspaceId, "bot", due.botId))) return false;
    if (!getRecord(s_, due.workspaceId, "chat", chatId)) return true;
    appendMessage(s_, due.workspaceId,
                  {{"chatId", chatId},
                   {"author", "system"},
                   {"kind", "wake"},
                   {"botId", due.botId},
                   {"why", answer.why}});
    // The wake message is appended first, so the queued reply sees it in the chat.
    replyEngine(s_).enqueue({due.workspaceId, chatId, due.botId, {}});
    return true;
  }

  static std::string systemPrompt(const Json& bot) {
    // Any language other than "en" is read as "de" for the bot's role and instructions.
    std::string lang = bot.value("lang", "de") == "en" ? "en" : "de";
    std::string system = "You are " + bot.value("name", std::string("Bot")) +
                         ", a bot in a Murra Cloud workspace, and you are always on.";
    std::string role = side(bot.value("role", Json()), lang);
    if (!role.empty()) system += " Your job: " + role + ".";
    std::string instructions = side(bot.value("instructions", Json()), lang);
    if (!instructions.empty()) system += "\n\nStanding instructions:\n" + instructions;
    system +=
        "\n\nThis is an always-on check, not a conversation. Decide whether, following your "
        "instructions, something in the chat below is due for you to do or say now. Answer with "
        "JSON only, nothing else: {\"due\":false} when nothing is due, or {\"due\":true,"
        "\"why\":\"…\"} with a short reason when something is.";
    return system;
  }

  std::string chatPrompt(const Due& due, const Json& chat) {
    std::string zone = workspaceZone(s_, due.workspaceId);
    // Chat titles and message texts are always read in the "de" side, whatever the bot's language.
    std::string lang = "de";
    std::string prompt = "It is now " + localTime(s_.now(), zone) + " (" + zone + ").\n\n";
    std::string title = side(chat.value("title", Json()), lang);
    prompt += (isGroup(chat) ? "The group chat \"" + title + "\"" : std::string("The chat")) +
              ", its latest messages, oldest first:\n";
    std::map<std::string, std::string> names;
    // Author names are cached per prompt. An id is looked up as a bot first, then as a person, and
    // becomes "?" when it is neither.
    auto nameOf = [&](const std::string& id) -> const std::string& {
      if (!names.contains(id)) {
        auto other = getRecord(s_, due.workspaceId, "bot", id);
        if (other && other->is_object()) {
          names[id] = other->value("name", "?");
        } else {
          auto person = findPerson(s_, id);
          names[id] = person ? person->name : std::string("?");
        }
      }
      return names[id];
    };
    int shown = 0;
    // At most kHistory (20) messages are fetched; kinds other than those below are left out of the
    // prompt without counting toward `shown`.
    for (const auto& m : messagesBefore(s_, due.workspaceId, chat.value("id", ""), "", kHistory)) {
      std::string kind = m.value("kind", "");
      std::string author = m.value("author", "");
      std::string at = localTime(parseIsoTime(m.value("at", "")), zone);
      std::string line;
      if (kind == "text") {
        line = (author == due.botId ? "You" : nameOf(author)) + ": " +
               side(m.value("text", Json()), lang);
      } else if (author == "system" && kind == "wake") {
        line = "(an earlier always-on check woke you: " + side(m.value("why", Json()), lang) + ")";
      } else if (author == "system" && kind == "followup") {
        line = "(your follow-up fell due: " + side(m.value("note", Json()), lang) + ")";
      } else if (author == "system" && kind == "routine") {
        line = "(routine \"" + side(m.value("title", Json()), lang) + "\" ran)";
      } else {
        continue;
      }
      // Each line is cut to 8000 bytes on a UTF-8 boundary, so one long message cannot crowd out
      // the rest of the prompt.
      prompt += "[" + at + "] " + cutUtf8(line, 8000) + "\n";
      ++shown;
    }
    if (shown == 0) prompt += "(no messages)\n";
    prompt += "\nIs something due in this chat now? Answer with the JSON only.";
    return prompt;
  }

  Services& s_;
  std::mutex mutex_;
  std::set<std::pair<std::string, std::string>> running_;
  std::set<std::tuple<std::string, std::string, std::string>> logged_;
};

// The checker is taken from s.shared with a maker, so the ticker, the pool tasks and
// alwaysOnChanged all work on one running set and one log set.
WakeChecker& wakeChecker(Services& s) {
  return s.shared<WakeChecker>([&s] { return std::make_unique<WakeChecker>(s); });
}

}  // namespace

void alwaysOnChanged(Services& s, const std::string& workspaceId, const std::string& botId,
                     bool on) {
  if (on) {
    // Switching on restarts the wait from now, even if the bot already had a row.
    wakeChecker(s).setLastCheck(workspaceId, botId, s.now());
  } else {
    wakeChecker(s).forget(workspaceId, botId);
  }
}

void deleteBotWakeChecks(Services& s, const std::string& workspaceId, const std::string& botId) {
  wakeChecker(s).forget(workspaceId, botId);
}

Area wakeArea(Services& s) {
  Area area;
  area.name = "wake";
  area.migrations = wakeMigrations();
  // The checker is created before the first tick, so tick never has to create it.
  area.start = [&s] { wakeChecker(s); };
  // The 30-second period only sets how often tick looks; the 30-minute and 3-hour waits decide
  // when a bot is checked.
  area.jobs.push_back({"wake", 30 * 1000, [&s](int64_t nowMs) { wakeChecker(s).tick(nowMs); }});
  return area;
}

}  // namespace murra::cloud
