/*
 * Runs bot replies on the worker pool. afterPersonMessage picks the addressed bots and queues one
 * job per bot. run builds the system prompt and alternating turns from the chat history, then
 * streams the model's answer into one chat message. It repeats tool rounds until the model asks
 * for no tools, a tool ends the reply, or the round cap is hit. replyWanted is checked again
 * throughout, so a chat or bot removed mid-reply drops the partial message. setStatus counts
 * running jobs per workspace and bot in busy_ under mutex_, and any failure ends in a bilingual
 * system note.
 */
#include "areas/replies/replies.h"

#include <algorithm>
#include <functional>
#include <iostream>

#include "areas/bots/bot_rules.h"
#include "areas/chats/chat_store.h"
#include "areas/records/records.h"
#include "areas/replies/prompt_context.h"
#include "areas/replies/tools.h"
#include "areas/spend/spend.h"
#include "core/json_limits.h"
#include "core/strict_text.h"
#include "events/events.h"
#include "models/model_http.h"
#include "models/model_provider.h"
#include "models/provider_json.h"

namespace murra::cloud {

namespace {

// An answer holds at most 1 MiB of text; details of a provider's errors are kept to 2 KB.
constexpr std::size_t kMaxAnswerBytes = 1 << 20;
constexpr std::size_t kMaxDetailBytes = 2048;

// A provider's own words for a note: every occurrence of the key masked first, then cut.
std::string providerDetail(std::string text, const std::string& secret) {
  // find of an empty string matches at every position, so without this guard the loop would insert
  // ellipses without end.
  if (!secret.empty()) {
    for (std::size_t at = 0; (at = text.find(secret, at)) != std::string::npos;) {
      text.replace(at, secret.size(), "…");
      // Moves past the inserted mask by its byte length, so the search goes on after the
      // replacement rather than inside it.
      at += std::string_view("…").size();
    }
  }
  // The cut comes after the masking, so a key split by the cut cannot leave part of itself
  // readable.
  return cutUtf8(text, kMaxDetailBytes);
}

// Takes a plain string, or the "de" side of a bilingual object; anything else gives an empty
// string, which run skips as no turn.
std::string textDe(const Json& message) {
  auto it = message.find("text");
  if (it == message.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_object() && it->contains("de") && (*it)["de"].is_string()) {
    return (*it)["de"].get<std::string>();
  }
  return {};
}

// A plain string serves both languages; an object gives its `lang` side, or empty when that side
// is missing or not a string.
std::string side(const Json& pair, const std::string& lang) {
  if (pair.is_string()) return pair.get<std::string>();
  if (pair.is_object() && pair.contains(lang) && pair[lang].is_string()) {
    return pair[lang].get<std::string>();
  }
  return {};
}

std::string personName(Services& s, const std::string& personId) {
  auto person = findPerson(s, personId);
  // Unknown people show as "?" in group prefixes and system turns.
  return person ? person->name : std::string("?");
}

// Whether the job's reply may still go on: its chat and bot exist, the bot is still in the
// chat, and a private chat still has its person in the workspace.
bool replyWanted(Services& s, const ReplyJob& job) {
  auto chat = getRecord(s, job.workspaceId, "chat", job.chatId);
  // A chat or bot record that is gone, or a chat that is not an object, ends the reply.
  if (!chat || !chat->is_object() || !getRecord(s, job.workspaceId, "bot", job.botId)) return false;
  auto members = chatMembers(*chat);
  // The bot must still be listed among the chat's members.
  if (std::find(members.begin(), members.end(), job.botId) == members.end()) return false;
  Audience audience = recordAudience(s, job.workspaceId, "chat", *chat);
  // A chat whose audience is neither everyone nor any person is no longer wanted.
  return audience.everyone || !audience.people.empty();
}

// Removes a message just stored when its chat went away meanwhile (the chat's removal may
// have run between the check and the write). Answers whether it did.
bool forgetIfOrphaned(Services& s, const ReplyJob& job, const Json& message) {
  // Deletes only when the chat record is gone now; if the chat still exists, the message stays.
  if (getRecord(s, job.workspaceId, "chat", job.chatId)) return false;
  deleteRecord(s, job.workspaceId, "message", message.value("id", ""));
  return true;
}

// A provider's error answer as one short line, with the key masked should it be echoed.
std::string errorDetail(long status, const std::string& body, const std::string& secret) {
  std::string text;
  // The body may be JSON whose "error" is an object with a "message", a string, or other JSON,
  // which is dumped; a non-JSON body is used as is. Example: status 401 with
  // {"error":{"message":"bad key"}} gives "HTTP 401: bad key".
  Json parsed = providerJson(body);
  if (parsed.is_object() && parsed.contains("error")) {
    const Json& e = parsed["error"];
    std::string message = textOf(e, "message");
    text = !message.empty() ? message : e.is_string() ? e.get<std::string>() : dumpJson(e);
  } else {
    text = body;
  }
  return providerDetail("HTTP " + std::to_string(status) + (text.empty() ? "" : ": " + text),
                        secret);
}

// A message by "system" that the bot reads as a person's turn: a routine's run, a follow-up
// falling due and an always-on wake-up. Other system messages (notes) are not for the model.
std::string systemTurn(const Json& message, const std::string& lang, const std::string& botId,
                       const std::function<const std::string&(const std::string&)>& nameOf) {
  // Any other kind returns empty, and run then skips the message.
  std::string kind = message.value("kind", "");
  auto text = [&](const char* key) { return side(message.value(key, Json()), lang); };
  // Follow-ups and wake-ups of another bot of the chat say whose they are.
  auto whose = [&]() -> std::string {
    std::string id = text("botId");
    // Empty for the replying bot's own items, so the label stays "Follow-up"; another bot's item
    // adds " for " and that bot's name.
    return id.empty() || id == botId ? "" : " for " + nameOf(id);
  };
  std::string body;
  std::string label;
  if (kind == "routine") {
    label = "Routine \"" + text("title") + "\"";
    body = text("prompt");
  } else if (kind == "followup") {
    label = "Follow-up" + whose();
    body = text("note");
  } else if (kind == "wake") {
    label = "Always on" + whose() + ": check whether something in this chat is due";
    body = text("why");
  } else {
    return {};
  }
  // Example: a routine titled "Report" with prompt "Sum up" gives "[Routine "Report"] Sum up"; an
  // empty body leaves only the bracket.
  return "[" + label + "]" + (body.empty() ? "" : " " + body);
}

// The workspace's own rules for the bot, each completing "Asks before it …"; asked through
// ask_first when the round offers it, else in plain words.
std::string rulesText(const Json& bot, bool askFirst) {
  std::string list;
  if (auto it = bot.find("alwaysAsk"); it != bot.end() && it->is_array()) {
    for (const auto& rule : *it) {
      // Only non-empty strings count; with none, no rules paragraph is added at all.
      if (rule.is_string() && !rule.get<std::string>().empty()) {
        list += "\n- " + rule.get<std::string>();
      }
    }
  }
  if (list.empty()) return {};
  // The wording follows whether ask_first is offered this round, since a round may run without
  // tools after a refusal.
  return std::string("\n\nThe workspace's own rules: before you do any of the following, ") +
         (askFirst ? "ask first by calling the tool ask_first (title and body say what you want "
                     "to do and why), then stop and wait for the decision."
                   : "ask the people in this chat first and wait for their answer.") +
         " Each rule completes the sentence \"Asks before it …\" (German: \"Fragt, bevor er "
         "…\"):" +
         list;
}

// A bot not at work: "waiting" while an approval it stopped for is pending, else "idle". A
// memory to keep waits for a person too, but the bot goes on without it.
std::string restingStatus(Services& s, const std::string& workspaceId, const std::string& botId) {
  // Scans the pending approvals of all workspaces; the first non-memory approval authored by this
  // bot in this workspace makes it "waiting".
  for (const auto& [ws, message] : pendingApprovals(s)) {
    if (ws == workspaceId && message.value("author", "") == botId &&
        message.value("action", "") != "memory") {
      return "waiting";
    }
  }
  return "idle";
}

}  // namespace

ReplyEngine::ReplyEngine(Services& s, const ModelSettings& settings, const KeyVault& vault)
    : s_(s), settings_(settings), vault_(vault) {
  initHttpClient();
}

ReplyEngine& replyEngine(Services& s) {
  return s.shared<ReplyEngine>(
      [&s] { return std::make_unique<ReplyEngine>(s, modelSettings(s), keyVault(s)); });
}

void ReplyEngine::enqueue(ReplyJob job) {
  // The job is moved into the task, and the engine is reached through `this`, so the engine must
  // outlive the jobs it queued.
  s_.pool.run([this, job = std::move(job)] {
    // Stays "noted" when run throws, since the fault note is then what the chat sees.
    ReplyOutcome outcome = ReplyOutcome::noted;
    try {
      outcome = run(job);
    } catch (const std::exception& e) {
      // A fault in one reply must never take the cloud down; the chat hears about it.
      std::cerr << "murra-cloud: reply fault: " << e.what() << std::endl;
      // Writing the note may throw as well; that second fault is swallowed so that onEnd still
      // runs.
      try {
        note(job, "Die Antwort ist an einem Fehler in Murra Cloud gescheitert.",
             "The answer failed on a fault in Murra Cloud.");
      } catch (const std::exception&) {
      }
    }
    // onEnd hears the outcome of every job, thrown or not.
    if (job.onEnd) job.onEnd(outcome);
  });
}

std::vector<std::string> ReplyEngine::addressedBots(const std::string& workspaceId,
                                                    const Json& chat, const std::string& text) {
  std::vector<std::pair<std::string, std::string>> bots;  // id, folded name
  for (const auto& id : chatMembers(chat)) {
    auto bot = getRecord(s_, workspaceId, "bot", id);
    // Bots whose record is gone or not an object are skipped; names are case-folded once here for
    // matching.
    if (bot && bot->is_object()) bots.emplace_back(id, foldCase(bot->value("name", "")));
  }
  std::string kind = chat.value("kind", "");
  // In a bot's direct chat, every bot member is addressed without a mention.
  if (kind == "bot") {
    std::vector<std::string> ids;
    for (auto& b : bots) ids.push_back(b.first);
    return ids;
  }
  // Chats of any other kind get no reply.
  if (kind != "group") return {};
  // A group with a single bot: that bot answers every message, mentioned or not.
  if (bots.size() == 1) return {bots.front().first};
  std::vector<std::string> ids;
  // Follows the order of the mentions in the text. Each matching bot is added once, even when
  // mentioned twice; two bots whose folded names match are both added.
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
    // An empty followUp means the turns come from the history alone.
    enqueue({workspaceId, chat.value("id", ""), botId, {}});
  }
}

void ReplyEngine::setStatus(const std::string& workspaceId, const std::string& botId,
                            bool working) {
  // Both ids joined by a newline make the key for one bot in one workspace.
  std::string key = workspaceId + "\n" + botId;
  {
    std::lock_guard lock(mutex_);
    int& count = busy_[key];
    count += working ? 1 : -1;
    // Only the first start (count becomes 1) and the last end (count back to 0) go on to store and
    // publish. Example: two jobs start (1, 2), then the first ends (1): only the first start was
    // shown.
    if ((working && count != 1) || (!working && count != 0)) return;
    // Erasing at zero keeps busy_ free of idle entries, since refreshStatus reads any entry as a
    // running job.
    if (count == 0) busy_.erase(key);
  }
  // A reply that ends may show "waiting" rather than "idle" when the bot stopped for an approval.
  std::string status = working ? "working" : restingStatus(s_, workspaceId, botId);
  // The record update and the publish run outside the lock, so storage does not hold up other
  // jobs' counting.
  if (auto bot = getRecord(s_, workspaceId, "bot", botId); bot && bot->is_object()) {
    (*bot)["status"] = status;
    putRecord(s_, workspaceId, "bot", *bot, false);
  }
  s_.hub.publish(workspaceId, events::botStatus(botId, status));
}

void ReplyEngine::refreshStatus(const std::string& workspaceId, const std::string& botId) {
  {
    std::lock_guard lock(mutex_);
    // A bot with a running job keeps "working"; the end of its reply sets the resting status.
    if (busy_.contains(workspaceId + "\n" + botId)) return;
  }
  auto bot = getRecord(s_, workspaceId, "bot", botId);
  if (!bot || !bot->is_object()) return;
  std::string status = restingStatus(s_, workspaceId, botId);
  // Nothing is stored or published when the status is unchanged; a missing status counts as
  // "idle".
  if (bot->value("status", "idle") == status) return;
  (*bot)["status"] = status;
  putRecord(s_, workspaceId, "bot", *bot, false);
  s_.hub.publish(workspaceId, events::botStatus(botId, status));
}

ReplyOutcome ReplyEngine::note(const ReplyJob& job, const std::string& de, const std::string& en,
                               const std::string& detail) {
  // No note is written for a chat or bot that is already gone.
  if (!replyWanted(s_, job)) return ReplyOutcome::dropped;
  Json message = {
      {"chatId", job.chatId}, {"author", "system"}, {"kind", "note"}, {"text", bilingual(de, en)}};
  if (!detail.empty()) message["detail"] = detail;
  Json stored = appendMessage(s_, job.workspaceId, message);
  // Checks again after the write, since the chat may have been removed between the check and the
  // append.
  return forgetIfOrphaned(s_, job, stored) ? ReplyOutcome::dropped : ReplyOutcome::noted;
}

ReplyOutcome ReplyEngine::run(const ReplyJob& job) {
  auto bot = getRecord(s_, job.workspaceId, "bot", job.botId);
  auto chat = getRecord(s_, job.workspaceId, "chat", job.chatId);
  if (!bot || !bot->is_object() || !chat || !chat->is_object() || !replyWanted(s_, job)) {
    return ReplyOutcome::dropped;
  }
  std::string name = bot->value("name", "Bot");
  // A bot with no model object, or one without a name, uses kDefaultModel.
  std::string identifier = kDefaultModel;
  if (bot->contains("model") && (*bot)["model"].is_object()) {
    identifier = (*bot)["model"].value("name", identifier);
  }
  ModelId model = parseModelId(identifier);
  // This provider is refused before the limit and the key are looked at.
  if (model.provider == "orvex") {
    return note(job,
                name +
                    " antwortet nicht: Modelle über Orvex sind gerade nicht verfügbar. Wähle im "
                    "Steckbrief ein Modell mit eigenem Schlüssel.",
                name +
                    " does not answer: models via Orvex are not available right now. Pick a model "
                    "with a key of your own in the profile.");
  }
  // Checked before the key is loaded, so a workspace over its limit gets the limit note even when
  // it has no key.
  if (limitReached(s_, job.workspaceId)) {
    return note(
        job, name + " antwortet nicht: Das KI-Limit des Workspaces für diesen Monat ist erreicht.",
        name + " does not answer: the workspace has reached its AI limit for this month.");
  }
  auto key = loadKey(s_, vault_, job.workspaceId, model.provider);
  if (!key) {
    // One provider id gets a display name; the others show their id as is.
    std::string provider = model.provider == "anthropic" ? "Claude" : model.provider;
    return note(job,
                name + " antwortet nicht: Im Workspace fehlt der Schlüssel für " + provider +
                    ". Inhaber und Admins hinterlegen ihn in den Einstellungen.",
                name + " does not answer: the workspace has no key for " + provider +
                    ". Owners and admins add it in the settings.");
  }

  // The request: who the bot is, then the chat's recent history as alternating turns.
  std::string lang = bot->value("lang", "de") == "en" ? "en" : "de";
  // The bot's role and instructions follow its language, which is "de" unless it is exactly "en".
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
  // memoryBudgetChars from the settings bounds how much of the bot's memory goes into the prompt.
  system += promptContext(s_, job.workspaceId, job.botId, *chat,
                          static_cast<std::size_t>(settings_.memoryBudgetChars));
  system += std::string("\n\nAnswer in the language the person writes in; when unsure, in ") +
            (lang == "en" ? "English." : "German.");

  std::vector<Turn> turns;
  std::map<std::string, std::string> names;
  // Caches each author's name per reply, looking for a bot first and then a person. The returned
  // reference stays valid, because entries are only ever added to the std::map.
  auto nameOf = [&](const std::string& id) -> const std::string& {
    if (!names.contains(id)) {
      auto other = getRecord(s_, job.workspaceId, "bot", id);
      names[id] = other && other->is_object() ? other->value("name", "?") : personName(s_, id);
    }
    return names[id];
  };
  for (const auto& m :
       messagesBefore(s_, job.workspaceId, job.chatId, "", settings_.replyHistory)) {
    std::string kind = m.value("kind", "");
    std::string author = m.value("author", "");
    std::string text;
    // Text messages use their plain or German text; in a group, other authors' lines get their
    // name in front, while the bot's own lines stay bare.
    if (kind == "text") {
      text = textDe(m);
      if (author != job.botId && group && !text.empty()) text = nameOf(author) + ": " + text;
    } else if (author == "system") {
      text = systemTurn(m, lang, job.botId, nameOf);
    }
    if (text.empty()) continue;
    std::string role = author == job.botId ? "assistant" : "user";
    // Turns of the same role in a row are merged with a blank line, so user and assistant turns
    // alternate. Example: two people's group messages in a row become one user turn "A: hi\n\nB:
    // hello".
    if (!turns.empty() && turns.back().role == role) {
      turns.back().text += "\n\n" + text;
    } else {
      turns.push_back({role, text, {}, {}});
    }
  }
  // The follow-up joins the last user turn, or starts a new one after an assistant turn.
  if (!job.followUp.empty()) {
    if (!turns.empty() && turns.back().role == "user") {
      turns.back().text += "\n\n" + job.followUp;
    } else {
      turns.push_back({"user", job.followUp, {}, {}});
    }
  }
  while (!turns.empty() && turns.front().role != "user") turns.erase(turns.begin());
  // Leading assistant turns were removed so that the request starts with a user turn; if nothing
  // is left, there is nothing to answer.
  if (turns.empty()) return ReplyOutcome::dropped;

  ModelRequest request{
      providerBaseUrl(settings_, model.provider, *key), model.model, system, std::move(turns), {}};
  if (model.provider == "anthropic") {
    auto mapped = settings_.claudeModels.find(model.model);
    // A mapping in the settings replaces the model name for this provider; unmapped names pass
    // unchanged.
    if (mapped != settings_.claudeModels.end()) request.model = mapped->second;
  }
  const ModelProvider& provider = modelProvider(model.provider);
  const ToolRegistry& tools = replyTools(s_);
  ToolContext context{s_, job.workspaceId, *bot, *chat};
  std::vector<ToolSpec> offered = tools.offered(context);
  // The tools depend on the bot and the chat; when none are offered, requests carry no tools.
  bool toolsOn = !offered.empty();
  // A bot on a computer works in many small steps; elsewhere a few rounds are plenty.
  int maxRounds = botComputer(s_, job.workspaceId, *bot) ? settings_.replyRoundsWithComputer
                                                         : settings_.replyRounds;

  // Marked working before the first request. Every return below sets it back, which the busy_
  // count relies on.
  setStatus(job.workspaceId, job.botId, true);
  // Set once the reply's chat, its bot or its person's membership is gone: nothing more of
  // it is sent or kept.
  bool cancelled = false;
  // Once cancelled, it stays cancelled without asking again; until then, each call reads the chat
  // and bot anew.
  auto stillWanted = [&] {
    if (!cancelled && !replyWanted(s_, job)) cancelled = true;
    return !cancelled;
  };
  Json reply;        // the bot's message, created with the first piece of any round
  std::string text;  // the text of every round so far, as the message holds it
  HttpResult result;
  StreamOutcome out;  // of the latest round
  bool toolRan = false;
  bool capped = false;
  // round advances only after tool calls, so a retry without tools repeats the same round number.
  for (int round = 1; !s_.pool.stopping() && stillWanted();) {
    // Worked out again each round, because toolsOn can switch off after a refusal.
    bool offersAskFirst = toolsOn && std::any_of(offered.begin(), offered.end(),
                                                 [](auto& t) { return t.name == "ask_first"; });
    request.system = system + rulesText(*bot, offersAskFirst);
    request.tools = toolsOn ? offered : std::vector<ToolSpec>{};
    HttpCall call = provider.streamingCall(request);
    call.totalSeconds = 0;
    call.stallSeconds = 120;
    for (auto& header : authHeaders(model.provider, key->secret)) call.headers.push_back(header);
    // Passed with the call so that streaming can stop when the pool shuts down or the reply is no
    // longer wanted.
    call.keepGoing = [&] { return !s_.pool.stopping() && stillWanted(); };

    out = StreamOutcome{};
    // A later round's text starts a new paragraph of the same message.
    bool separate = !text.empty();
    // For each text piece: the message-wide cap is checked across all rounds, then the message is
    // created on the first piece, so a reply with no text leaves no empty message. Example: with
    // 1,048,000 bytes so far, a 1,000-byte piece passes 1,048,576 and sets the error.
    auto piece = [&](const std::string& part) {
      if (!stillWanted()) return;
      if (text.size() + part.size() > kMaxAnswerBytes) {
        out.error = "The answer is too long.";
        return;
      }
      if (reply.is_null()) {
        reply = appendMessage(s_, job.workspaceId,
                              {{"chatId", job.chatId},
                               {"author", job.botId},
                               {"kind", "text"},
                               {"text", bilingual("")}});
      }
      std::string delta = separate ? "\n\n" + part : part;
      // Only the first piece of a later round gets the blank-line prefix; out.text keeps the
      // round's own text without it, for the assistant turn sent back.
      separate = false;
      out.text += part;
      text += delta;
      announceToChat(s_, job.workspaceId, job.chatId,
                     events::messageDelta(reply["id"].get<std::string>(), delta));
    };
    SseReader reader(
        [&](const std::string&, const std::string& data) { provider.readEvent(data, out, piece); });
    result = httpStream(call, [&](std::string_view chunk) {
      if (s_.pool.stopping() || !stillWanted()) return false;
      // An event too long for the reader sets an error, which stops the stream at this chunk.
      if (!reader.feed(chunk)) out.error = "An event of the answer is too long.";
      // Returning false stops reading, here on any error or on cancellation.
      return out.error.empty() && !cancelled;
    });
    // Usage is booked for any round whose provider reported tokens, even a failed or cancelled
    // one.
    if (out.inputTokens > 0 || out.outputTokens > 0) {
      bookUsage(s_, settings_, job.workspaceId,
                {job.botId, name, model.provider, model.model, out.inputTokens, out.outputTokens});
    }
    if (cancelled) break;
    // A refusal of tools repeats the round without them. Tools stay off for the later rounds, and
    // text already streamed stays in the message.
    if (toolsOn && refusesTools(result)) {
      toolsOn = false;  // the same round again, without tools
      continue;
    }
    bool answered = result.status >= 200 && result.status < 300 && out.error.empty();
    // The loop ends on a failed or unfinished round, or on one that asked for no tools, which is
    // how a normal answer ends.
    if (!answered || !out.finished || out.calls.empty()) break;
    // The cap is checked only when more tools were asked for. Example: with maxRounds 3, rounds 1
    // and 2 run their tools, while round 3's calls are not run and capped is set.
    if (round >= maxRounds) {
      capped = true;
      break;
    }
    // Carry out the calls in order; their results go back in the next round.
    Turn asked{"assistant", out.text, out.calls, {}};
    Turn results{"user", "", {}, {}};
    bool ends = false;
    for (std::size_t i = 0; i < asked.calls.size() && !ends; ++i) {
      ToolCall& c = asked.calls[i];
      // A call without an id gets one like "call_2_0", so each result can be matched to its call.
      if (c.id.empty()) c.id = "call_" + std::to_string(round) + "_" + std::to_string(i);
      ToolOutcome done = tools.call(context, c);
      toolRan = true;
      // An outcome that ends the reply skips the calls after it, and its result is not sent back
      // to the model.
      ends = done.endsReply;
      results.results.push_back({c.id, c.name, done.content, done.isError});
    }
    // Stopping after such a tool makes no further request; the checks below then find a finished
    // round, and toolRan keeps an empty text from being noted.
    if (ends) break;
    // The assistant turn carries the calls, and the user turn after it carries their results, as
    // the provider expects them.
    request.turns.push_back(std::move(asked));
    request.turns.push_back(std::move(results));
    ++round;
  }

  // A dropped reply leaves no partial message behind.
  if (cancelled || !stillWanted()) {
    if (!reply.is_null()) deleteRecord(s_, job.workspaceId, "message", reply["id"]);
    setStatus(job.workspaceId, job.botId, false);
    return ReplyOutcome::dropped;
  }
  if (!reply.is_null()) {
    // The stored text is written once, here; until now the message held an empty text, and the
    // pieces went out only as delta events.
    reply["text"] = bilingual(text);
    putRecord(s_, job.workspaceId, "message", reply, false);
    if (forgetIfOrphaned(s_, job, reply)) {
      setStatus(job.workspaceId, job.botId, false);
      return ReplyOutcome::dropped;
    }
    announceToChat(s_, job.workspaceId, job.chatId,
                   events::messageDone(reply["id"].get<std::string>(), text));
  }
  setStatus(job.workspaceId, job.botId, false);

  const std::string failedDe = name + " konnte nicht antworten: Der Anbieter meldete einen Fehler.";
  const std::string failedEn = name + " could not answer: the provider reported an error.";
  // The reasons are checked in order, and the first that applies is noted: no connection (status
  // 0), an HTTP error, a stream error, an unfinished stream, the round cap, then an empty answer.
  // Text already streamed stays in the chat beside the note.
  if (result.status == 0) {
    return note(job, name + " konnte nicht antworten: Der Anbieter war nicht erreichbar.",
                name + " could not answer: the provider could not be reached.", result.error);
  } else if (result.status < 200 || result.status >= 300) {
    return note(job, failedDe, failedEn, errorDetail(result.status, result.body, key->secret));
  } else if (!out.error.empty()) {
    return note(job, failedDe, failedEn, providerDetail(out.error, key->secret));
  } else if (!out.finished) {
    // The HTTP layer's own error comes first; otherwise, having no text at all means the answer
    // could not be read.
    std::string detail = !result.error.empty() ? result.error
                         : out.text.empty()    ? "The answer could not be read."
                                               : "The answer broke off.";
    return note(job,
                name +
                    " konnte nicht zu Ende antworten: Die Antwort des Anbieters brach ab oder war "
                    "unlesbar.",
                name + " could not finish: the provider's answer broke off or could not be read.",
                detail);
  } else if (capped) {
    return note(job,
                name + " hat nach " + std::to_string(maxRounds) +
                    " Runden aufgehört, bevor die Aufgabe fertig war.",
                name + " stopped after " + std::to_string(maxRounds) +
                    " rounds, before the task was done.");
  } else if (text.empty() && !toolRan) {
    return note(job, name + " hat eine leere Antwort bekommen.", name + " got an empty answer.");
  }
  return ReplyOutcome::answered;
}

Area repliesArea(Services& s) {
  Area area;
  area.name = "replies";
  area.start = [&s] {
    // No reply survives a restart, so no bot can still be working.
    markBotsIdle(s);
    // A bot whose approval is still pending waits for it, restart or not.
    for (const auto& [workspaceId, message] : pendingApprovals(s)) {
      // Memory approvals do not hold the bot, so they do not make it wait.
      if (message.value("action", "") == "memory") continue;
      auto bot = getRecord(s, workspaceId, "bot", message.value("author", ""));
      if (!bot || !bot->is_object()) continue;
      (*bot)["status"] = "waiting";
      putRecord(s, workspaceId, "bot", *bot, false);
    }
    s.pool.ensureThreads(modelSettings(s).replyWorkers);
    // The engine is built here at start, rather than on the first message.
    replyEngine(s);
  };
  return area;
}

}  // namespace murra::cloud
