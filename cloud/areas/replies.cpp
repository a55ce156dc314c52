/*
 * Produces bot answers in chats by streaming them from a model provider. ReplyEngine queues
 * ReplyJobs for its worker threads. run checks the bot, chat and limits, builds a system prompt
 * and alternating history turns, and streams the request. SseReader splits the stream into frames;
 * readAnthropic or readOpenAi turns each frame into counts and text pieces. The first piece
 * creates the bot's message, and every piece is announced as message.delta. At the end the text is
 * stored, usage is booked and any failure becomes a bilingual note. replyWanted is checked again
 * and again during a run, so a reply whose chat, bot or audience disappears is cancelled and
 * removed.
 */
#include "areas/replies.h"

#include <algorithm>
#include <chrono>
#include <iostream>

#include "areas/chat_store.h"
#include "areas/model_http.h"
#include "areas/records.h"
#include "areas/spend.h"
#include "core/json_limits.h"
#include "core/strict_text.h"

namespace murra::cloud {

namespace {

// What a model server may send: one event of at most 1 MiB, nested at most 64 deep, and an
// answer of at most 1 MiB of text. Details of its errors are kept to 2 KB.
constexpr std::size_t kMaxFrameBytes = 1 << 20;
// Checked before each piece is added, so the collected text never grows past this size.
constexpr std::size_t kMaxAnswerBytes = 1 << 20;
constexpr std::size_t kMaxDetailBytes = 2048;

// One provider event, or a discarded value when it breaks the limits or is no JSON.
Json providerJson(std::string_view text) {
  // Callers test is_object on the result, so an oversized, too-deep or unparsable frame is simply
  // ignored.
  return parseLimitedJson(text, {.maxBytes = kMaxFrameBytes, .maxDepth = 64}).value;
}

// Members of a provider's JSON read without trusting their types.
std::string textOf(const Json& object, const char* key) {
  // A missing member, a non-string value or a non-object both give an empty string, and callers
  // treat empty as absent.
  if (!object.is_object()) return {};
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Only integers count: a value of -5 becomes 0, while "12" or 3.5 give back the fallback.
int64_t countOf(const Json& object, const char* key, int64_t fallback) {
  if (!object.is_object()) return fallback;
  auto it = object.find(key);
  if (it == object.end() || !it->is_number_integer()) return fallback;
  return std::max<int64_t>(0, it->get<int64_t>());
}

// Returns a reference to a static null value on any miss, so chained lookups such as
// memberOf(memberOf(e, "message"), "usage") stay valid when a level is missing.
const Json& memberOf(const Json& object, const char* key) {
  static const Json none;
  if (!object.is_object()) return none;
  auto it = object.find(key);
  return it == object.end() ? none : *it;
}

// A provider's own words for a note: every occurrence of the key masked first, then cut.
std::string providerDetail(std::string text, const std::string& secret) {
  if (!secret.empty()) {
    // The search resumes after the inserted ellipsis, so a secret that itself contains an ellipsis
    // cannot loop forever. Example: with secret "sk-1", the text "bad key sk-1" becomes "bad key
    // …".
    for (std::size_t at = 0; (at = text.find(secret, at)) != std::string::npos;) {
      text.replace(at, secret.size(), "…");
      at += std::string_view("…").size();
    }
  }
  return cutUtf8(text, kMaxDetailBytes);
}

// A message's text is either a plain string or an object with a "de" side; any other shape gives
// an empty string, and the history loop skips it.
std::string textDe(const Json& message) {
  auto it = message.find("text");
  if (it == message.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_object() && it->contains("de") && (*it)["de"].is_string()) {
    return (*it)["de"].get<std::string>();
  }
  return {};
}

// For bilingual bot and chat fields: a plain string is used as it is, and an object gives its
// `lang` side or nothing.
std::string side(const Json& pair, const std::string& lang) {
  if (pair.is_string()) return pair.get<std::string>();
  if (pair.is_object() && pair.contains(lang) && pair[lang].is_string()) {
    return pair[lang].get<std::string>();
  }
  return {};
}

std::string personName(Services& s, const std::string& personId) {
  auto row = s.db->queryOne("SELECT name FROM people WHERE id = ?", {personId});
  // Gives "?" when no person row has this id.
  return row ? row->text(0) : std::string("?");
}

// What one provider stream produced.
struct StreamOutcome {
  // Joined text of every accepted piece, never longer than kMaxAnswerBytes.
  std::string text;
  // The latest counts the provider reported; they are booked only when either is above zero.
  int64_t inputTokens = 0;
  int64_t outputTokens = 0;
  bool finished = false;  // the provider said the answer is complete
  std::string error;      // the provider's own error, when it sent one
};

// Cuts "event:"/"data:" frames off a server-sent event stream and hands each to `onFrame`.
class SseReader {
 public:
  // onFrame receives the event name, which may be empty, and the joined data of one frame.
  explicit SseReader(std::function<void(const std::string&, const std::string&)> onFrame)
      : onFrame_(std::move(onFrame)) {}
  // False once a frame grows past the limit without ending.
  bool feed(std::string_view chunk) {
    for (char c : chunk) {
      // Every carriage return is dropped, so CRLF streams split on "\n\n" just like LF streams.
      if (c != '\r') buffer_ += c;
    }
    std::size_t end;
    // A frame ends at a blank line; a frame split across chunks stays in buffer_ until its end
    // arrives.
    while ((end = buffer_.find("\n\n")) != std::string::npos) {
      std::string frame = buffer_.substr(0, end);
      buffer_.erase(0, end + 2);
      std::string event;
      std::string data;
      std::size_t start = 0;
      // The condition uses <= so that the last line, which has no newline after it, is still read;
      // the loop ends once start is one past the end.
      while (start <= frame.size()) {
        std::size_t nl = frame.find('\n', start);
        if (nl == std::string::npos) nl = frame.size();
        std::string line = frame.substr(start, nl - start);
        start = nl + 1;
        auto value = [&](std::size_t n) {
          std::string v = line.substr(n);
          // A single space after the colon is dropped, as server-sent events define it.
          if (!v.empty() && v[0] == ' ') v.erase(0, 1);
          return v;
        };
        if (line.rfind("event:", 0) == 0) event = value(6);
        // Several data lines are joined with newlines: "data: a" and "data: b" give "a\nb".
        if (line.rfind("data:", 0) == 0) data += (data.empty() ? "" : "\n") + value(5);
      }
      // Frames without data, such as comment-only or event-only frames, are dropped.
      if (!data.empty()) onFrame_(event, data);
    }
    // Only the unfinished rest is measured, because complete frames have already been cut off, so
    // the limit applies to a single frame.
    return buffer_.size() <= kMaxFrameBytes;
  }

 private:
  std::function<void(const std::string&, const std::string&)> onFrame_;
  std::string buffer_;
};

// message_start sets both counts, and message_delta updates only the output count, keeping the
// earlier value when usage is missing. Only text_delta blocks yield text, message_stop marks the
// answer complete, and an error event stores its message, or "error" if the message is empty.
void readAnthropic(const std::string& data, StreamOutcome& out,
                   const std::function<void(const std::string&)>& piece) {
  Json event = providerJson(data);
  if (!event.is_object()) return;
  std::string type = textOf(event, "type");
  if (type == "message_start") {
    const Json& usage = memberOf(memberOf(event, "message"), "usage");
    out.inputTokens = countOf(usage, "input_tokens", 0);
    out.outputTokens = countOf(usage, "output_tokens", 0);
  } else if (type == "content_block_delta") {
    const Json& delta = memberOf(event, "delta");
    if (textOf(delta, "type") == "text_delta" && memberOf(delta, "text").is_string()) {
      piece(delta["text"].get<std::string>());
    }
  } else if (type == "message_delta") {
    out.outputTokens = countOf(memberOf(event, "usage"), "output_tokens", out.outputTokens);
  } else if (type == "message_stop") {
    out.finished = true;
  } else if (type == "error") {
    std::string message = textOf(memberOf(event, "error"), "message");
    out.error = message.empty() ? "error" : message;
  }
}

// "[DONE]" marks the end of the answer. An error member ends reading of the frame. Otherwise each
// count keeps its previous value unless the frame reports it, and only the first choice's
// non-empty delta content becomes a piece.
void readOpenAi(const std::string& data, StreamOutcome& out,
                const std::function<void(const std::string&)>& piece) {
  if (data == "[DONE]") {
    out.finished = true;
    return;
  }
  Json event = providerJson(data);
  if (!event.is_object()) return;
  if (event.contains("error")) {
    const Json& error = event["error"];
    // An error that is not an object is kept as its JSON text.
    std::string message = error.is_object() ? textOf(error, "message") : dumpJson(error);
    out.error = message.empty() ? "error" : message;
    return;
  }
  const Json& usage = memberOf(event, "usage");
  out.inputTokens = countOf(usage, "prompt_tokens", out.inputTokens);
  out.outputTokens = countOf(usage, "completion_tokens", out.outputTokens);
  const Json& choices = memberOf(event, "choices");
  // Frames without choices, such as one that carries only usage, stop here after their counts are
  // read.
  if (!choices.is_array() || choices.empty()) return;
  const Json& content = memberOf(memberOf(choices[0], "delta"), "content");
  if (content.is_string() && !content.get<std::string>().empty()) {
    piece(content.get<std::string>());
  }
}

// Whether the job's reply may still go on: its chat and bot exist, the bot is still in the
// chat, and a private chat still has its person in the workspace.
bool replyWanted(Services& s, const ReplyJob& job) {
  auto chat = getRecord(s, job.workspaceId, "chat", job.chatId);
  if (!chat || !chat->is_object() || !getRecord(s, job.workspaceId, "bot", job.botId)) return false;
  auto members = chatMembers(*chat);
  if (std::find(members.begin(), members.end(), job.botId) == members.end()) return false;
  Audience audience = recordAudience(s, job.workspaceId, "chat", *chat);
  // An audience that is neither everyone nor any people means nobody can see the chat any more, so
  // the reply is not wanted.
  return audience.everyone || !audience.people.empty();
}

// Removes a message just stored when its chat went away meanwhile (the chat's removal may
// have run between the check and the write). Answers whether it did.
bool forgetIfOrphaned(Services& s, const ReplyJob& job, const Json& message) {
  // Only the chat's existence is checked here, not the bot or the audience.
  if (getRecord(s, job.workspaceId, "chat", job.chatId)) return false;
  deleteRecord(s, job.workspaceId, "message", message.value("id", ""));
  return true;
}

// A provider's error answer as one short line, with the key masked should it be echoed.
std::string errorDetail(long status, const std::string& body, const std::string& secret) {
  std::string text;
  Json parsed = providerJson(body);
  if (parsed.is_object() && parsed.contains("error")) {
    const Json& e = parsed["error"];
    std::string message = textOf(e, "message");
    // Takes the error's message first, then the error itself if it is a string, otherwise its JSON
    // text.
    text = !message.empty() ? message : e.is_string() ? e.get<std::string>() : dumpJson(e);
  } else {
    text = body;
  }
  // Example: status 401 with an error message "invalid key" gives "HTTP 401: invalid key"; an
  // empty text gives just "HTTP 401".
  return providerDetail("HTTP " + std::to_string(status) + (text.empty() ? "" : ": " + text),
                        secret);
}

}  // namespace

ReplyEngine::ReplyEngine(Services& s, ModelSettings settings, const std::string& keyFile)
    : s_(s), settings_(std::move(settings)), vault_(keyFile) {
  initHttpClient();
}

// stopping_ is set under mutex_ so that a worker between its predicate check and its wait cannot
// miss the notify. The empty lock on tickMutex_ does the same for the timer thread. Workers return
// as soon as stopping_ is set, so queued tasks that have not started are dropped.
ReplyEngine::~ReplyEngine() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  { std::lock_guard lock(tickMutex_); }
  tickWake_.notify_all();
  for (auto& t : threads_) {
    if (t.joinable()) t.join();
  }
}

// Starts settings_.replyWorkers workers plus one timer thread that runs `tick` about every 500 ms.
// The wait ends early once stopping_ is set, and a throwing tick is logged and retried on the next
// round.
void ReplyEngine::start(std::function<void()> tick) {
  for (int i = 0; i < settings_.replyWorkers; ++i) threads_.emplace_back([this] { work(); });
  threads_.emplace_back([this, tick = std::move(tick)] {
    while (!stopping_) {
      try {
        tick();
      } catch (const std::exception& e) {
        std::cerr << "murra-cloud: timer fault: " << e.what() << std::endl;
      }
      std::unique_lock lock(tickMutex_);
      tickWake_.wait_for(lock, std::chrono::milliseconds(500), [this] { return stopping_.load(); });
    }
  });
}

// Any task can be queued here; exactly one waiting worker is woken for each task.
void ReplyEngine::runOffLoop(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void ReplyEngine::enqueue(ReplyJob job) {
  runOffLoop([this, job = std::move(job)] {
    try {
      run(job);
    } catch (const std::exception& e) {
      // A fault in one reply must never take the cloud down; the chat hears about it.
      std::cerr << "murra-cloud: reply fault: " << e.what() << std::endl;
      // A failing note is swallowed too, so the fault in the reply is only logged.
      try {
        note(job, "Die Antwort ist an einem Fehler in Murra Cloud gescheitert.",
             "The answer failed on a fault in Murra Cloud.");
      } catch (const std::exception&) {
      }
    }
  });
}

// In a bot chat, every member bot answers. In a group with one bot, that bot answers even without
// a mention. With several bots, only bots whose case-folded name matches a mention answer, each
// once and in mention order. Any other chat kind gets no answer. Example: bots Ada and Bo, and
// text mentioning "ada", give only Ada's id.
std::vector<std::string> ReplyEngine::addressedBots(const std::string& workspaceId,
                                                    const Json& chat, const std::string& text) {
  std::vector<std::pair<std::string, std::string>> bots;  // id, folded name
  for (const auto& id : chatMembers(chat)) {
    auto bot = getRecord(s_, workspaceId, "bot", id);
    if (bot && bot->is_object()) bots.emplace_back(id, foldCase(bot->value("name", "")));
  }
  std::string kind = chat.value("kind", "");
  if (kind == "bot") {
    std::vector<std::string> ids;
    for (auto& b : bots) ids.push_back(b.first);
    return ids;
  }
  if (kind != "group") return {};
  if (bots.size() == 1) return {bots.front().first};
  std::vector<std::string> ids;
  for (const auto& name : mentionedNames(text)) {
    std::string folded = foldCase(name);
    for (auto& b : bots) {
      if (b.second == folded && std::find(ids.begin(), ids.end(), b.first) == ids.end()) {
        ids.push_back(b.first);
      }
    }
  }
  return ids;
}

void ReplyEngine::afterPersonMessage(const std::string& workspaceId, const Json& chat,
                                     const std::string& text) {
  for (const auto& botId : addressedBots(workspaceId, chat, text)) {
    // An empty followUp means the job answers the stored history alone.
    enqueue({workspaceId, chat.value("id", ""), botId, {}});
  }
}

void ReplyEngine::work() {
  while (true) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // Returns even when tasks are still queued.
      if (stopping_) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    try {
      task();
    } catch (const std::exception& e) {
      std::cerr << "murra-cloud: worker fault: " << e.what() << std::endl;
    }
  }
}

// Counts the running replies per workspace and bot, and publishes only on transitions. Example:
// when two replies of the same bot overlap, the first start publishes "working", the second start
// raises the count to 2 and returns, the first end drops it to 1 and returns, and the second end
// reaches 0 and publishes "idle".
void ReplyEngine::setStatus(const std::string& workspaceId, const std::string& botId,
                            bool working) {
  std::string key = workspaceId + "\n" + botId;
  {
    std::lock_guard lock(mutex_);
    int& count = busy_[key];
    count += working ? 1 : -1;
    if ((working && count != 1) || (!working && count != 0)) return;
    // An entry is erased at zero, so busy_ holds only bots that are working.
    if (count == 0) busy_.erase(key);
  }
  std::string status = working ? "working" : "idle";
  // The bot record and the hub are updated outside mutex_, so workers are not blocked on storage.
  if (auto bot = getRecord(s_, workspaceId, "bot", botId); bot && bot->is_object()) {
    (*bot)["status"] = status;
    putRecord(s_, workspaceId, "bot", *bot, false);
  }
  s_.hub.publish(workspaceId, {{"type", "bot.status"}, {"botId", botId}, {"status", status}});
}

void ReplyEngine::note(const ReplyJob& job, const std::string& de, const std::string& en,
                       const std::string& detail) {
  // Nothing is written when the reply is no longer wanted, and the note is removed again if its
  // chat vanished while it was being stored.
  if (!replyWanted(s_, job)) return;
  Json message = {
      {"chatId", job.chatId}, {"author", "system"}, {"kind", "note"}, {"text", bilingual(de, en)}};
  if (!detail.empty()) message["detail"] = detail;
  Json stored = appendMessage(s_, job.workspaceId, message);
  forgetIfOrphaned(s_, job, stored);
}

void ReplyEngine::run(const ReplyJob& job) {
  auto bot = getRecord(s_, job.workspaceId, "bot", job.botId);
  auto chat = getRecord(s_, job.workspaceId, "chat", job.chatId);
  // Jobs whose bot or chat is gone end here without any note.
  if (!bot || !bot->is_object() || !chat || !chat->is_object() || !replyWanted(s_, job)) return;
  std::string name = bot->value("name", "Bot");
  // kDefaultModel is used when the bot has no model object or that object has no name.
  std::string identifier = kDefaultModel;
  if (bot->contains("model") && (*bot)["model"].is_object()) {
    identifier = (*bot)["model"].value("name", identifier);
  }
  ModelId model = parseModelId(identifier);
  if (model.provider == "orvex") {
    note(job,
         name +
             " antwortet nicht: Modelle über Orvex sind gerade nicht verfügbar. Wähle im "
             "Steckbrief ein Modell mit eigenem Schlüssel.",
         name +
             " does not answer: models via Orvex are not available right now. Pick a model "
             "with a key of your own in the profile.");
    return;
  }
  if (limitReached(s_, job.workspaceId)) {
    note(job, name + " antwortet nicht: Das KI-Limit des Workspaces für diesen Monat ist erreicht.",
         name + " does not answer: the workspace has reached its AI limit for this month.");
    return;
  }
  // The key is looked up per workspace and provider; without one, the job ends with a note and no
  // request is sent.
  auto key = loadKey(s_, vault_, job.workspaceId, model.provider);
  if (!key) {
    std::string provider = model.provider == "anthropic" ? "Claude" : model.provider;
    note(job,
         name + " antwortet nicht: Im Workspace fehlt der Schlüssel für " + provider +
             ". Inhaber und Admins hinterlegen ihn in den Einstellungen.",
         name + " does not answer: the workspace has no key for " + provider +
             ". Owners and admins add it in the settings.");
    return;
  }

  // The request: who the bot is, then the chat's recent history as alternating turns.
  std::string lang = bot->value("lang", "de") == "en" ? "en" : "de";
  std::string system = "You are " + name + ", a bot in a Murra Cloud workspace.";
  if (bot->contains("role")) {
    std::string role = side((*bot)["role"], lang);
    if (!role.empty()) system += " Your job: " + role + ".";
  }
  if (bot->contains("instructions")) {
    std::string instructions = side((*bot)["instructions"], lang);
    if (!instructions.empty()) system += "\n\nStanding instructions:\n" + instructions;
  }
  bool group = isGroup(*chat);
  if (group) {
    system += "\n\nThis is the group chat \"" + side(chat->value("title", Json()), lang) + "\".";
    std::string topic = side(chat->value("topic", Json()), lang);
    if (!topic.empty()) system += " Topic: " + topic;
    system += " Messages from others are prefixed with their author's name.";
  }
  system += std::string("\n\nAnswer in the language the person writes in; when unsure, in ") +
            (lang == "en" ? "English." : "German.");

  std::vector<std::pair<std::string, std::string>> turns;  // role, text
  std::map<std::string, std::string> names;
  for (const auto& m :
       messagesBefore(s_, job.workspaceId, job.chatId, "", settings_.replyHistory)) {
    // Only text messages with a non-empty plain or German text become turns; notes and other kinds
    // are skipped.
    if (m.value("kind", "") != "text") continue;
    std::string text = textDe(m);
    if (text.empty()) continue;
    std::string author = m.value("author", "");
    // Messages by this bot become assistant turns; messages from people and from other bots become
    // user turns.
    std::string role = author == job.botId ? "assistant" : "user";
    if (role == "user" && group) {
      // Names are looked up once per author, first as a bot and then as a person.
      if (!names.contains(author)) {
        auto other = getRecord(s_, job.workspaceId, "bot", author);
        names[author] =
            other && other->is_object() ? other->value("name", "?") : personName(s_, author);
      }
      text = names[author] + ": " + text;
    }
    // Consecutive turns of the same role are merged, so roles alternate. Example: "Hi" and "Ada:
    // Hallo" from two users become one user turn "Hi\n\nAda: Hallo".
    if (!turns.empty() && turns.back().first == role) {
      turns.back().second += "\n\n" + text;
    } else {
      turns.emplace_back(role, text);
    }
  }
  if (!job.followUp.empty()) {
    if (!turns.empty() && turns.back().first == "user") {
      turns.back().second += "\n\n" + job.followUp;
    } else {
      turns.emplace_back("user", job.followUp);
    }
  }
  while (!turns.empty() && turns.front().first != "user") turns.erase(turns.begin());
  if (turns.empty()) return;

  HttpCall call;
  call.method = "POST";
  call.totalSeconds = 0;
  call.stallSeconds = 120;
  call.headers = authHeaders(model.provider, key->secret);
  call.headers.push_back("content-type: application/json");
  call.headers.push_back("accept: text/event-stream");
  std::string base = providerBaseUrl(settings_, model.provider, *key);
  std::string providerModel = model.model;
  Json messages = Json::array();
  if (model.provider == "anthropic") {
    // claudeModels maps the bot's model name to the provider's; an unmapped name is sent as it is.
    auto mapped = settings_.claudeModels.find(model.model);
    if (mapped != settings_.claudeModels.end()) providerModel = mapped->second;
    for (auto& [role, text] : turns) messages.push_back({{"role", role}, {"content", text}});
    call.url = base + "/v1/messages";
    // error_handler_t::replace swaps invalid UTF-8 for U+FFFD instead of letting dump throw.
    call.body = Json{
        {"model", providerModel},
        {"max_tokens", 4096},
        {"system", system},
        {"messages", messages},
        {"stream",
         true}}.dump(-1, ' ', false, Json::error_handler_t::replace);
  } else {
    // In this request format the system prompt goes in as the first message, while the Anthropic
    // request carries it in its own field.
    messages.push_back({{"role", "system"}, {"content", system}});
    for (auto& [role, text] : turns) messages.push_back({{"role", role}, {"content", text}});
    call.url = base + "/chat/completions";
    call.body = Json{{"model", providerModel},
                     {"messages", messages},
                     {"stream", true},
                     {"stream_options", {{"include_usage", true}}}}
                    .dump(-1, ' ', false, Json::error_handler_t::replace);
  }

  // From here on, every return path resets the status to idle.
  setStatus(job.workspaceId, job.botId, true);
  StreamOutcome out;
  Json reply;  // the bot's message, created with the first piece
  // Set once the reply's chat, its bot or its person's membership is gone: nothing more of
  // it is sent or kept.
  bool cancelled = false;
  // Latches: once the reply is found unwanted, it stays cancelled and no further lookups are made.
  auto stillWanted = [&] {
    if (!cancelled && !replyWanted(s_, job)) cancelled = true;
    return !cancelled;
  };
  call.keepGoing = [&] { return !stopping_ && stillWanted(); };
  auto piece = [&](const std::string& text) {
    if (!stillWanted()) return;
    // A piece that would exceed the limit is dropped, and the error stops the stream at the next
    // chunk.
    if (out.text.size() + text.size() > kMaxAnswerBytes) {
      out.error = "The answer is too long.";
      return;
    }
    // The message is created with the first piece, so a request that yields no text leaves no
    // empty message behind.
    if (reply.is_null()) {
      reply = appendMessage(s_, job.workspaceId,
                            {{"chatId", job.chatId},
                             {"author", job.botId},
                             {"kind", "text"},
                             {"text", bilingual("")}});
    }
    out.text += text;
    announceToChat(s_, job.workspaceId, job.chatId,
                   {{"type", "message.delta"}, {"id", reply["id"]}, {"text", text}});
  };
  bool anthropic = model.provider == "anthropic";
  SseReader reader([&](const std::string&, const std::string& data) {
    if (anthropic) {
      readAnthropic(data, out, piece);
    } else {
      readOpenAi(data, out, piece);
    }
  });
  // Returning false ends the stream when the engine stops, the reply is cancelled, a frame is too
  // long, or a provider error arrived.
  HttpResult result = httpStream(call, [&](std::string_view chunk) {
    if (stopping_ || !stillWanted()) return false;
    if (!reader.feed(chunk)) out.error = "An event of the answer is too long.";
    return out.error.empty() && !cancelled;
  });

  // A cancelled reply loses its partial message and gets no usage booking and no note.
  if (cancelled || !stillWanted()) {
    if (!reply.is_null()) deleteRecord(s_, job.workspaceId, "message", reply["id"]);
    setStatus(job.workspaceId, job.botId, false);
    return;
  }
  if (!reply.is_null()) {
    // The full text is stored only here; deltas were only announced.
    reply["text"] = bilingual(out.text);
    putRecord(s_, job.workspaceId, "message", reply, false);
    // If the chat vanished after the write, the message is removed and the reply ends before
    // message.done and before usage is booked.
    if (forgetIfOrphaned(s_, job, reply)) {
      setStatus(job.workspaceId, job.botId, false);
      return;
    }
    announceToChat(s_, job.workspaceId, job.chatId,
                   {{"type", "message.done"}, {"id", reply["id"]}, {"text", out.text}});
  }
  // Usage is booked whenever counts arrived, even when a note below reports a failure.
  if (out.inputTokens > 0 || out.outputTokens > 0) {
    bookUsage(s_, settings_, job.workspaceId,
              {job.botId, name, model.provider, model.model, out.inputTokens, out.outputTokens});
  }
  setStatus(job.workspaceId, job.botId, false);

  const std::string failedDe = name + " konnte nicht antworten: Der Anbieter meldete einen Fehler.";
  const std::string failedEn = name + " could not answer: the provider reported an error.";
  // Status 0 is taken as no answer at all, and the transport's error becomes the note's detail.
  if (result.status == 0) {
    note(job, name + " konnte nicht antworten: Der Anbieter war nicht erreichbar.",
         name + " could not answer: the provider could not be reached.", result.error);
  } else if (result.status < 200 || result.status >= 300) {
    note(job, failedDe, failedEn, errorDetail(result.status, result.body, key->secret));
  } else if (!out.error.empty()) {
    note(job, failedDe, failedEn, providerDetail(out.error, key->secret));
  } else if (!out.finished) {
    // The detail prefers the transport error, then tells a stream that gave no text from one that
    // broke off midway.
    std::string detail = !result.error.empty() ? result.error
                         : out.text.empty()    ? "The answer could not be read."
                                               : "The answer broke off.";
    note(job,
         name +
             " konnte nicht zu Ende antworten: Die Antwort des Anbieters brach ab oder war "
             "unlesbar.",
         name + " could not finish: the provider's answer broke off or could not be read.", detail);
  } else if (out.text.empty()) {
    // The answer finished properly but carried no text.
    note(job, name + " hat eine leere Antwort bekommen.", name + " got an empty answer.");
  }
}

}  // namespace murra::cloud
