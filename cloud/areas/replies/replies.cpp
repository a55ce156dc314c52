#include "areas/replies.h"

#include <algorithm>
#include <chrono>
#include <iostream>

#include "areas/chat_store.h"
#include "areas/model_http.h"
#include "areas/records.h"
#include "areas/spend.h"

namespace murra::cloud {

namespace {

std::string textDe(const Json& message) {
  auto it = message.find("text");
  if (it == message.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_object() && it->contains("de") && (*it)["de"].is_string()) {
    return (*it)["de"].get<std::string>();
  }
  return {};
}

std::string side(const Json& pair, const std::string& lang) {
  if (pair.is_string()) return pair.get<std::string>();
  if (pair.is_object() && pair.contains(lang) && pair[lang].is_string()) {
    return pair[lang].get<std::string>();
  }
  return {};
}

std::string personName(Services& s, const std::string& personId) {
  auto row = s.db->queryOne("SELECT name FROM people WHERE id = ?", {personId});
  return row ? row->text(0) : std::string("?");
}

// What one provider stream produced.
struct StreamOutcome {
  std::string text;
  int64_t inputTokens = 0;
  int64_t outputTokens = 0;
  bool finished = false;  // the provider said the answer is complete
  std::string error;      // the provider's own error, when it sent one
};

// Cuts "event:"/"data:" frames off a server-sent event stream and hands each to `onFrame`.
class SseReader {
 public:
  explicit SseReader(std::function<void(const std::string&, const std::string&)> onFrame)
      : onFrame_(std::move(onFrame)) {}
  void feed(std::string_view chunk) {
    for (char c : chunk) {
      if (c != '\r') buffer_ += c;
    }
    std::size_t end;
    while ((end = buffer_.find("\n\n")) != std::string::npos) {
      std::string frame = buffer_.substr(0, end);
      buffer_.erase(0, end + 2);
      std::string event;
      std::string data;
      std::size_t start = 0;
      while (start <= frame.size()) {
        std::size_t nl = frame.find('\n', start);
        if (nl == std::string::npos) nl = frame.size();
        std::string line = frame.substr(start, nl - start);
        start = nl + 1;
        auto value = [&](std::size_t n) {
          std::string v = line.substr(n);
          if (!v.empty() && v[0] == ' ') v.erase(0, 1);
          return v;
        };
        if (line.rfind("event:", 0) == 0) event = value(6);
        if (line.rfind("data:", 0) == 0) data += (data.empty() ? "" : "\n") + value(5);
      }
      if (!data.empty()) onFrame_(event, data);
    }
  }

 private:
  std::function<void(const std::string&, const std::string&)> onFrame_;
  std::string buffer_;
};

void readAnthropic(const std::string& data, StreamOutcome& out,
                   const std::function<void(const std::string&)>& piece) {
  Json event = Json::parse(data, nullptr, false);
  if (!event.is_object()) return;
  std::string type = event.value("type", "");
  if (type == "message_start" && event.contains("message") && event["message"].is_object()) {
    const Json& usage = event["message"].value("usage", Json::object());
    if (usage.is_object()) {
      out.inputTokens = usage.value("input_tokens", int64_t{0});
      out.outputTokens = usage.value("output_tokens", int64_t{0});
    }
  } else if (type == "content_block_delta" && event.contains("delta") &&
             event["delta"].is_object()) {
    const Json& delta = event["delta"];
    if (delta.value("type", "") == "text_delta" && delta.contains("text") &&
        delta["text"].is_string()) {
      piece(delta["text"].get<std::string>());
    }
  } else if (type == "message_delta") {
    const Json& usage = event.value("usage", Json::object());
    if (usage.is_object() && usage.contains("output_tokens") &&
        usage["output_tokens"].is_number_integer()) {
      out.outputTokens = usage["output_tokens"].get<int64_t>();
    }
  } else if (type == "message_stop") {
    out.finished = true;
  } else if (type == "error") {
    const Json& error = event.value("error", Json::object());
    out.error = error.is_object() ? error.value("message", "error") : "error";
  }
}

void readOpenAi(const std::string& data, StreamOutcome& out,
                const std::function<void(const std::string&)>& piece) {
  if (data == "[DONE]") {
    out.finished = true;
    return;
  }
  Json event = Json::parse(data, nullptr, false);
  if (!event.is_object()) return;
  if (event.contains("error")) {
    const Json& error = event["error"];
    out.error = error.is_object() ? error.value("message", "error") : error.dump();
    return;
  }
  if (event.contains("usage") && event["usage"].is_object()) {
    out.inputTokens = event["usage"].value("prompt_tokens", out.inputTokens);
    out.outputTokens = event["usage"].value("completion_tokens", out.outputTokens);
  }
  auto choices = event.find("choices");
  if (choices == event.end() || !choices->is_array() || choices->empty()) return;
  const Json& choice = (*choices)[0];
  if (!choice.is_object()) return;
  if (choice.contains("delta") && choice["delta"].is_object()) {
    const Json& content = choice["delta"].value("content", Json());
    if (content.is_string() && !content.get<std::string>().empty()) {
      piece(content.get<std::string>());
    }
  }
}

// A provider's error answer as one short line, with the key masked should it be echoed.
std::string errorDetail(long status, const std::string& body, const std::string& secret) {
  std::string text;
  Json parsed = Json::parse(body, nullptr, false);
  if (parsed.is_object() && parsed.contains("error")) {
    const Json& e = parsed["error"];
    text = e.is_object()   ? e.value("message", e.dump())
           : e.is_string() ? e.get<std::string>()
                           : e.dump();
  } else {
    text = body.substr(0, 300);
  }
  std::string detail = "HTTP " + std::to_string(status) + (text.empty() ? "" : ": " + text);
  if (!secret.empty()) {
    for (std::size_t at; (at = detail.find(secret)) != std::string::npos;) {
      detail.replace(at, secret.size(), "…");
    }
  }
  return detail;
}

}  // namespace

ReplyEngine::ReplyEngine(Services& s, ModelSettings settings, const std::string& keyFile)
    : s_(s), settings_(std::move(settings)), vault_(keyFile) {
  initHttpClient();
}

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
      try {
        note(job, "Die Antwort ist an einem Fehler in Murra Cloud gescheitert.",
             "The answer failed on a fault in Murra Cloud.");
      } catch (const std::exception&) {
      }
    }
  });
}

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
    enqueue({workspaceId, chat.value("id", ""), botId, {}});
  }
}

void ReplyEngine::work() {
  while (true) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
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

void ReplyEngine::setStatus(const std::string& workspaceId, const std::string& botId,
                            bool working) {
  std::string key = workspaceId + "\n" + botId;
  {
    std::lock_guard lock(mutex_);
    int& count = busy_[key];
    count += working ? 1 : -1;
    if ((working && count != 1) || (!working && count != 0)) return;
    if (count == 0) busy_.erase(key);
  }
  std::string status = working ? "working" : "idle";
  if (auto bot = getRecord(s_, workspaceId, "bot", botId); bot && bot->is_object()) {
    (*bot)["status"] = status;
    putRecord(s_, workspaceId, "bot", *bot, false);
  }
  s_.hub.publish(workspaceId, {{"type", "bot.status"}, {"botId", botId}, {"status", status}});
}

void ReplyEngine::note(const ReplyJob& job, const std::string& de, const std::string& en,
                       const std::string& detail) {
  Json message = {
      {"chatId", job.chatId}, {"author", "system"}, {"kind", "note"}, {"text", bilingual(de, en)}};
  if (!detail.empty()) message["detail"] = detail;
  appendMessage(s_, job.workspaceId, message);
}

void ReplyEngine::run(const ReplyJob& job) {
  auto bot = getRecord(s_, job.workspaceId, "bot", job.botId);
  auto chat = getRecord(s_, job.workspaceId, "chat", job.chatId);
  if (!bot || !bot->is_object() || !chat || !chat->is_object()) return;
  std::string name = bot->value("name", "Bot");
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
    if (m.value("kind", "") != "text") continue;
    std::string text = textDe(m);
    if (text.empty()) continue;
    std::string author = m.value("author", "");
    std::string role = author == job.botId ? "assistant" : "user";
    if (role == "user" && group) {
      if (!names.contains(author)) {
        auto other = getRecord(s_, job.workspaceId, "bot", author);
        names[author] =
            other && other->is_object() ? other->value("name", "?") : personName(s_, author);
      }
      text = names[author] + ": " + text;
    }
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
    auto mapped = settings_.claudeModels.find(model.model);
    if (mapped != settings_.claudeModels.end()) providerModel = mapped->second;
    for (auto& [role, text] : turns) messages.push_back({{"role", role}, {"content", text}});
    call.url = base + "/v1/messages";
    call.body = Json{
        {"model", providerModel},
        {"max_tokens", 4096},
        {"system", system},
        {"messages", messages},
        {"stream",
         true}}.dump();
  } else {
    messages.push_back({{"role", "system"}, {"content", system}});
    for (auto& [role, text] : turns) messages.push_back({{"role", role}, {"content", text}});
    call.url = base + "/chat/completions";
    call.body = Json{{"model", providerModel},
                     {"messages", messages},
                     {"stream", true},
                     {"stream_options", {{"include_usage", true}}}}
                    .dump();
  }

  setStatus(job.workspaceId, job.botId, true);
  StreamOutcome out;
  Json reply;  // the bot's message, created with the first piece
  auto piece = [&](const std::string& text) {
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
  HttpResult result = httpStream(call, [&](std::string_view chunk) {
    if (stopping_) return false;
    reader.feed(chunk);
    return out.error.empty();
  });

  if (!reply.is_null()) {
    reply["text"] = bilingual(out.text);
    putRecord(s_, job.workspaceId, "message", reply, false);
    announceToChat(s_, job.workspaceId, job.chatId,
                   {{"type", "message.done"}, {"id", reply["id"]}, {"text", out.text}});
  }
  if (out.inputTokens > 0 || out.outputTokens > 0) {
    bookUsage(s_, settings_, job.workspaceId,
              {job.botId, name, model.provider, model.model, out.inputTokens, out.outputTokens});
  }
  setStatus(job.workspaceId, job.botId, false);

  const std::string failedDe = name + " konnte nicht antworten: Der Anbieter meldete einen Fehler.";
  const std::string failedEn = name + " could not answer: the provider reported an error.";
  if (result.status == 0) {
    note(job, name + " konnte nicht antworten: Der Anbieter war nicht erreichbar.",
         name + " could not answer: the provider could not be reached.", result.error);
  } else if (result.status < 200 || result.status >= 300) {
    note(job, failedDe, failedEn, errorDetail(result.status, result.body, key->secret));
  } else if (!out.error.empty()) {
    note(job, failedDe, failedEn, out.error);
  } else if (!out.finished) {
    std::string detail = !result.error.empty() ? result.error
                         : out.text.empty()    ? "The answer could not be read."
                                               : "The answer broke off.";
    note(job,
         name +
             " konnte nicht zu Ende antworten: Die Antwort des Anbieters brach ab oder war "
             "unlesbar.",
         name + " could not finish: the provider's answer broke off or could not be read.", detail);
  } else if (out.text.empty()) {
    note(job, name + " hat eine leere Antwort bekommen.", name + " got an empty answer.");
  }
}

}  // namespace murra::cloud
