// The routines area: POST /api/routines, PATCH, POST /run and DELETE /api/routines/{id}, the
// scheduler on the shared ticker and the recovery of runs a restart interrupted.
#include "areas/routines/routines.h"

#include <algorithm>
#include <iostream>

#include "areas/auth/access.h"
#include "areas/chats/chat_store.h"
#include "areas/records/records.h"
#include "areas/replies/replies.h"
#include "areas/routines/next_run.h"
#include "core/crypto.h"
#include "core/text.h"
#include "events/events.h"

namespace murra::cloud {

namespace {

// The largest number of due routines one tick handles. The query takes the earliest planned times
// first, and the rest wait for the next tick.
constexpr int kDuePerTick = 200;

// Version 1 of the "routines" migrations. It adds a partial index over routine records only, which
// serves the range filter and ordering in runDueRoutines.
std::vector<Migration> routineMigrations() {
  // The scheduler asks for due routines by their planned time; ISO times in UTC with
  // milliseconds sort as the instants they name.
  return {{"routines", 1, R"SQL(
CREATE INDEX records_routine_due ON records (json_extract(body, '$.nextRunAt'))
  WHERE kind = 'routine';
)SQL"}};
}

// Gives "" when the key is missing or not a string. Callers treat "" as an absent field.
std::string text(const Json& record, const char* key) {
  auto it = record.find(key);
  return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Falls back to "UTC" only when the workspace row is missing. A stored zone the tz database does
// not know makes nextRunAfter give nullopt, so nextRunAt becomes null.
std::string workspaceZone(Services& s, const std::string& workspaceId) {
  auto row = s.db->queryOne("SELECT time_zone FROM workspaces WHERE id = ?", {workspaceId});
  return row ? row->text(0) : std::string("UTC");
}

// Needs a valid "HH:MM" time and an integer day, even for kinds that ignore the day. The kind is
// not checked here because nextRunAfter refuses unknown kinds. Hourly times are stored as "00:MM",
// so their hour reads as 0.
std::optional<RoutineSchedule> scheduleOf(const Json& routine) {
  auto hm = parseClockTime(text(routine, "time"));
  auto day = routine.find("day");
  if (!hm || day == routine.end() || !day->is_number_integer()) return std::nullopt;
  return RoutineSchedule{text(routine, "kind"), hm->first, hm->second, day->get<int>()};
}

// Sets "nextRunAt" to the first planned time after `afterMs`, or empty when paused or when the
// schedule cannot be read.
void plan(Json& routine, const std::string& zone, int64_t afterMs) {
  std::optional<int64_t> next;
  if (routine.value("enabled", false)) {
    if (auto schedule = scheduleOf(routine)) next = nextRunAfter(*schedule, zone, afterMs);
  }
  // A null nextRunAt keeps the routine out of runDueRoutines, whose query only takes values
  // greater than ''.
  routine["nextRunAt"] = next ? Json(isoTime(*next)) : Json(nullptr);
}

void announce(Services& s, const std::string& workspaceId, const Json& routine) {
  s.hub.publish(workspaceId, events::routineUpdated(routine));
}

// Callers publish routineUpdated through announce() themselves, after their transaction returns.
void saveQuietly(Services& s, const std::string& workspaceId, const Json& routine) {
  putRecord(s, workspaceId, "routine", routine, false);
}

// Editing and deleting are open to admins and to the person who created the routine.
bool mayEdit(const Member& m, const Json& routine) {
  return m.isAdmin() || text(routine, "createdBy") == m.personId;
}

// Running and pausing are also open to anyone to whom visibleChat shows the routine's chat.
bool mayRun(Services& s, const Member& m, const Json& routine) {
  return mayEdit(m, routine) ||
         visibleChat(s, m.workspaceId, text(routine, "chatId"), m.personId).has_value();
}

// A stored record that is not an object also answers 404.
Json requireRoutine(Services& s, const Member& m, const std::string& id) {
  auto routine = getRecord(s, m.workspaceId, "routine", id);
  if (!routine || !routine->is_object()) throw HttpError(404, "not_found");
  return *routine;
}

bool holds(const std::vector<std::string>& list, const std::string& id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

// Writes the fields of the body that are present onto the routine, each checked; with `all`,
// every one must be present. Answers whether the schedule changed.
bool applyFields(const Json& body, Json& routine, bool all) {
  // On creation (`all`), a missing key is reported through invalidField. On a patch, an absent key
  // is simply left as it was.
  auto need = [&](const char* key) {
    if (!body.contains(key)) {
      if (all) invalidField(key, "is missing");
      return false;
    }
    return true;
  };
  // The text is trimmed before its code points are counted, so surrounding spaces neither count
  // toward the limit nor get stored.
  auto plainText = [&](const char* key, long maxChars) {
    const Json& v = body[key];
    if (!v.is_string()) invalidField(key, "must be text");
    std::string clean = trim(v.get<std::string>());
    long length = utf8Length(clean);
    if (length < 1 || length > maxChars) {
      invalidField(key, "must have 1 to " + std::to_string(maxChars) + " characters");
    }
    return clean;
  };
  // The title is stored through bilingual(), while the prompt stays a plain string. Neither is
  // part of the schedule snapshot below, so changing them does not replan.
  if (need("title")) routine["title"] = bilingual(plainText("title", 80));
  if (need("prompt")) routine["prompt"] = plainText("prompt", 4000);
  // A snapshot of kind, time and day before the changes. Comparing it with the one taken
  // afterwards tells callers whether to compute nextRunAt again.
  Json before = {routine.value("kind", Json()), routine.value("time", Json()),
                 routine.value("day", Json())};
  if (need("kind")) {
    const Json& v = body["kind"];
    if (!v.is_string() || !isRoutineKind(v.get<std::string>())) {
      invalidField("kind", "must be hourly, daily, weekdays or weekly");
    }
    routine["kind"] = v;
  }
  if (need("time")) {
    const Json& v = body["time"];
    if (!v.is_string() || !parseClockTime(v.get<std::string>())) {
      invalidField("time", "must be HH:MM");
    }
    routine["time"] = v;
  }
  if (need("day")) {
    const Json& v = body["day"];
    // The range is checked on the 64-bit value, so a huge integer is refused rather than cut down.
    // The values 0 to 6 match RoutineSchedule.day.
    if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > 6) {
      invalidField("day", "must be 0 (Sunday) to 6 (Saturday)");
    }
    routine["day"] = v;
  }
  // Hourly routines keep only their minutes.
  if (text(routine, "kind") == "hourly") routine["time"] = "00:" + text(routine, "time").substr(3);
  // Taken after hourly times are cut to their minutes. For example, "14:25" becomes "00:25", so
  // switching a routine to hourly always counts as a schedule change.
  Json after = {routine.value("kind", Json()), routine.value("time", Json()),
                routine.value("day", Json())};
  return before != after;
}

// The chat a new routine writes to: the named one (a group with the bot, or the person's own
// direct chat with it), else the person's direct chat with the bot, made when missing.
std::string resultChat(Services& s, const Member& m, const Json& bot, const Json& body) {
  std::string botId = text(bot, "id");
  // A null or empty chatId falls through to the person's direct chat with the bot.
  if (body.contains("chatId") && !body["chatId"].is_null()) {
    if (!body["chatId"].is_string()) invalidField("chatId", "must be text");
    std::string chatId = body["chatId"].get<std::string>();
    if (!chatId.empty()) {
      auto chat = visibleChat(s, m.workspaceId, chatId, m.personId);
      // The chat must be visible to the caller and include the bot. It must also be either a group
      // or a "bot" chat that has the caller as a member.
      bool fits = chat && holds(chatMembers(*chat), botId) &&
                  (isGroup(*chat) ||
                   (text(*chat, "kind") == "bot" && holds(chatMembers(*chat), m.personId)));
      if (!fits) {
        throw HttpError(400, "invalid_chat",
                        "The chat must be a group with the bot or your own chat with it.");
      }
      return chatId;
    }
  }
  // directBotChat yields the chat record first, and only its id is kept.
  return text(directBotChat(s, m.workspaceId, bot, m.personId).first, "id");
}

void postNote(Services& s, const std::string& workspaceId, const std::string& chatId,
              const std::string& de, const std::string& en) {
  // When the chat record is gone, the note is dropped without a word.
  if (!getRecord(s, workspaceId, "chat", chatId)) return;
  appendMessage(
      s, workspaceId,
      {{"chatId", chatId}, {"author", "system"}, {"kind", "note"}, {"text", bilingual(de, en)}});
}

// The title may be a plain string, used for every language, or an object keyed by language.
// Anything else gives "".
std::string titleIn(const Json& routine, const char* lang) {
  auto it = routine.find("title");
  if (it == routine.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  return it->is_object() ? text(*it, lang) : std::string();
}

// Whether the bot is still in the routine's chat; when not, the chat hears why nothing ran.
bool botStillInChat(Services& s, const std::string& workspaceId, const Json& routine) {
  std::string chatId = text(routine, "chatId");
  auto chat = getRecord(s, workspaceId, "chat", chatId);
  // Without a chat record nobody can be told, so the function answers false without posting a
  // note.
  if (!chat || !chat->is_object()) return false;
  std::string botId = text(routine, "botId");
  auto bot = getRecord(s, workspaceId, "bot", botId);
  if (bot && bot->is_object() && holds(chatMembers(*chat), botId)) return true;
  // The bot's stored name serves both languages. The generic German and English wording is used
  // only when the bot record is gone.
  std::string name = bot && bot->is_object() ? text(*bot, "name") : std::string("Der Bot");
  std::string nameEn = bot && bot->is_object() ? text(*bot, "name") : std::string("The bot");
  postNote(s, workspaceId, chatId,
           name + " ist nicht mehr in diesem Chat, deshalb lief die Routine „" +
               titleIn(routine, "de") + "“ nicht.",
           nameEn + " is no longer in this chat, so the routine \"" + titleIn(routine, "en") +
               "\" did not run.");
  return false;
}

// Ends a run with `status` ("done" or "failed") unless the routine is gone or no longer runs.
void finishRun(Services& s, const std::string& workspaceId, const std::string& id,
               const std::string& status) {
  Json routine;
  // The transaction returns false to leave the record untouched. Only a run still marked "running"
  // is ended, so a second finish for the same run changes nothing and publishes nothing.
  bool changed = s.db->transaction([&] {
    auto current = getRecord(s, workspaceId, "routine", id);
    if (!current || !current->is_object() || text(*current, "lastStatus") != "running") {
      return false;
    }
    routine = *current;
    routine["lastStatus"] = status;
    saveQuietly(s, workspaceId, routine);
    return true;
  });
  if (changed) announce(s, workspaceId, routine);
}

// A claimed run: the notice in the chat, then the bot's reply, whose end reports the outcome.
void startRun(Services& s, const std::string& workspaceId, const Json& routine) {
  std::string id = text(routine, "id");
  // The routine arrives already marked "running". If the bot left the chat, the run ends as failed
  // at once, without a notice and without a reply.
  if (!botStillInChat(s, workspaceId, routine)) return finishRun(s, workspaceId, id, "failed");
  std::string chatId = text(routine, "chatId");
  appendMessage(s, workspaceId,
                {{"chatId", chatId},
                 {"author", "system"},
                 {"kind", "routine"},
                 {"title", routine.value("title", Json())},
                 {"prompt", text(routine, "prompt")},
                 {"routineId", id}});
  // The callback runs after startRun has returned, so it copies the ids and keeps only the
  // Services reference. A dropped reply re-checks the bot's membership so the chat can hear why.
  // Every outcome except answered ends as "failed".
  replyEngine(s).enqueue({workspaceId,
                          chatId,
                          text(routine, "botId"),
                          {},
                          [&s, workspaceId, id](ReplyOutcome outcome) {
                            if (outcome == ReplyOutcome::dropped) {
                              if (auto current = getRecord(s, workspaceId, "routine", id)) {
                                botStillInChat(s, workspaceId, *current);
                              }
                            }
                            finishRun(s, workspaceId, id,
                                      outcome == ReplyOutcome::answered ? "done" : "failed");
                          }});
}

// nothing: the record is gone or not due. moved: only the next planned time changed. run: the
// routine was also claimed for a run.
enum class Due { nothing, run, moved };

// One due routine, in one transaction conditioned on the planned time read: runs it when its
// time was noticed in time, catches up a missed time by the rule, or moves on.
void handleDue(Services& s, const std::string& workspaceId, const std::string& id, int64_t nowMs) {
  Json routine;
  Due what = Due::nothing;
  s.db->transaction([&] {
    auto current = getRecord(s, workspaceId, "routine", id);
    if (!current || !current->is_object()) return false;
    routine = *current;
    int64_t due = parseIsoTime(text(routine, "nextRunAt"));
    // The row list comes from before this transaction, so the planned time is read again here. A
    // due of 0 counts as no planned time, and a time after now means another pass already moved
    // it.
    if (due == 0 || due > nowMs) return false;
    // Planning from now rather than from the missed time skips every missed occurrence at once
    // instead of replaying them one by one.
    plan(routine, workspaceZone(s, workspaceId), nowMs);
    what = Due::moved;
    // A late routine runs only as a catch-up: it must not be hourly, and its next time must be
    // absent or more than routineCatchUpMinutes away. For example, a daily 08:00 noticed at 10:00
    // with a 60-minute catch-up has its next time 22 hours off, so it runs now.
    bool late = nowMs - due > int64_t{s.settings.routineLateSeconds} * 1000;
    int64_t next = parseIsoTime(text(routine, "nextRunAt"));
    bool catchUp =
        late && text(routine, "kind") != "hourly" &&
        (next == 0 || next - nowMs > int64_t{s.settings.routineCatchUpMinutes} * 60 * 1000);
    // A paused routine or one still running only has its plan moved, so a run is never started
    // twice at the same time.
    if (routine.value("enabled", false) && text(routine, "lastStatus") != "running" &&
        (!late || catchUp)) {
      routine["lastStatus"] = "running";
      routine["lastRunAt"] = isoTime(nowMs);
      what = Due::run;
    }
    // The record is saved even when nothing runs, so the same planned time is not picked up again
    // next tick.
    saveQuietly(s, workspaceId, routine);
    return true;
  });
  if (what == Due::nothing) return;
  announce(s, workspaceId, routine);
  // The run starts outside the transaction, from the copy that was saved as "running".
  if (what == Due::run) startRun(s, workspaceId, routine);
}

// Runs a restart interrupted end as failed, with a note in their chats.
void recoverInterruptedRuns(Services& s) {
  // Called from the area's start hook. Every routine record still marked "running" is saved as
  // "failed" and its chat gets a note in German and English. Bodies that do not parse as objects
  // are skipped.
  for (auto& row : s.db->query("SELECT workspace_id, body FROM records WHERE kind = 'routine'"
                               " AND json_extract(body, '$.lastStatus') = 'running'",
                               {})) {
    std::string workspaceId = row.text(0);
    Json routine = Json::parse(row.text(1), nullptr, false);
    if (!routine.is_object()) continue;
    routine["lastStatus"] = "failed";
    saveQuietly(s, workspaceId, routine);
    postNote(s, workspaceId, text(routine, "chatId"),
             "Die Routine „" + titleIn(routine, "de") +
                 "“ wurde durch einen Neustart von Murra Cloud unterbrochen.",
             "The routine \"" + titleIn(routine, "en") +
                 "\" was interrupted by a restart of Murra Cloud.");
  }
}

// Fields are checked first, all of them required, then the bot and the routine limit. The limit is
// counted again inside the saving transaction, because resolving the chat may take time and
// another create may have been saved meanwhile.
Response createRoutine(Services& s, Request& r) {
  Member m = requireMember(s, r);
  Json body = r.jsonObject();
  Json routine = Json::object();
  applyFields(body, routine, true);
  std::string botId = requiredString(body, "botId");
  auto bot = getRecord(s, m.workspaceId, "bot", botId);
  if (!bot || !bot->is_object()) invalidField("botId", "must be a bot of the workspace");
  auto count = [&] {
    auto row =
        s.db->queryOne("SELECT COUNT(*) FROM records WHERE workspace_id = ? AND kind = 'routine'",
                       {m.workspaceId});
    return row ? row->integer(0) : 0;
  };
  auto full = [] { return HttpError(409, "limit_reached", "The workspace has 500 routines."); };
  if (count() >= kMaxRoutinesPerWorkspace) throw full();
  std::string chatId = resultChat(s, m, *bot, body);
  routine["id"] = randomId("rt_");
  routine["botId"] = botId;
  routine["chatId"] = chatId;
  // A new routine starts enabled with no run history, so plan gives it a first nextRunAt right
  // away.
  routine["enabled"] = true;
  routine["lastRunAt"] = nullptr;
  routine["lastStatus"] = nullptr;
  routine["createdBy"] = m.personId;
  plan(routine, workspaceZone(s, m.workspaceId), s.now());
  bool kept = s.db->transaction([&] {
    if (count() >= kMaxRoutinesPerWorkspace) return false;
    saveQuietly(s, m.workspaceId, routine);
    return true;
  });
  if (!kept) throw full();
  announce(s, m.workspaceId, routine);
  return jsonResponse({{"routine", routine}}, 201);
}

Response patchRoutine(Services& s, Request& r) {
  Member m = requireMember(s, r);
  Json body = r.jsonObject();
  Json routine = requireRoutine(s, m, r.param("routine"));
  // "enabled" must come alone in the body. Pausing and resuming follow mayRun, while every other
  // change follows mayEdit.
  bool toggling = body.contains("enabled");
  if (toggling) {
    if (!mayRun(s, m, routine)) throw HttpError(403, "forbidden");
    if (body.size() != 1) invalidField("enabled", "comes alone");
    if (!body["enabled"].is_boolean()) invalidField("enabled", "must be true or false");
  } else if (!mayEdit(m, routine)) {
    throw HttpError(403, "forbidden");
  }
  // The checks above used an earlier read. The change is applied to the record as it is stored
  // inside the transaction.
  bool found = s.db->transaction([&] {
    auto current = getRecord(s, m.workspaceId, "routine", r.param("routine"));
    if (!current || !current->is_object()) return false;
    routine = *current;
    bool replan = false;
    if (toggling) {
      bool enabled = body["enabled"].get<bool>();
      // Replans only when the flag actually flips. Pausing sets nextRunAt to null, and resuming
      // plans from now.
      replan = enabled != routine.value("enabled", false);
      routine["enabled"] = enabled;
    } else {
      // Only the schedule and text keys are taken, so keys such as botId or chatId in a patch are
      // ignored.
      Json given = Json::object();
      for (const char* key : {"title", "prompt", "kind", "time", "day"}) {
        if (body.contains(key)) given[key] = body[key];
      }
      if (given.empty()) {
        throw HttpError(400, "invalid_request",
                        "Give enabled alone, or any of title, prompt, kind, time, day.");
      }
      replan = applyFields(given, routine, false);
    }
    if (replan) plan(routine, workspaceZone(s, m.workspaceId), s.now());
    saveQuietly(s, m.workspaceId, routine);
    return true;
  });
  if (!found) throw HttpError(404, "not_found");
  announce(s, m.workspaceId, routine);
  return jsonResponse({{"routine", routine}});
}

Response runRoutine(Services& s, Request& r) {
  Member m = requireMember(s, r);
  Json routine = requireRoutine(s, m, r.param("routine"));
  if (!mayRun(s, m, routine)) throw HttpError(403, "forbidden");
  // The claim is refused with 409 while a run is marked "running". A manual run leaves nextRunAt
  // as it is.
  bool claimed = s.db->transaction([&] {
    auto current = getRecord(s, m.workspaceId, "routine", r.param("routine"));
    if (!current || !current->is_object() || text(*current, "lastStatus") == "running") {
      return false;
    }
    routine = *current;
    routine["lastStatus"] = "running";
    routine["lastRunAt"] = isoTime(s.now());
    saveQuietly(s, m.workspaceId, routine);
    return true;
  });
  if (!claimed) throw HttpError(409, "already_running", "The routine is running.");
  announce(s, m.workspaceId, routine);
  startRun(s, m.workspaceId, routine);
  return jsonResponse(Json::object());
}

Response deleteRoutine(Services& s, Request& r) {
  Member m = requireMember(s, r);
  Json routine = requireRoutine(s, m, r.param("routine"));
  if (!mayEdit(m, routine)) throw HttpError(403, "forbidden");
  // The event is published only when a record was deleted, but the answer is the same either way.
  // A run still going then finds the routine gone in finishRun and changes nothing.
  if (deleteRecord(s, m.workspaceId, "routine", r.param("routine"))) {
    s.hub.publish(m.workspaceId, events::routineDeleted(r.param("routine")));
  }
  return jsonResponse(Json::object());
}

}  // namespace

// "> ''" leaves out null and empty times. The planned times are compared as ISO text against now.
// The count includes routines that handleDue finds no longer due.
int runDueRoutines(Services& s, int64_t nowMs) {
  auto due = s.db->query(
      "SELECT workspace_id, id FROM records WHERE kind = 'routine'"
      " AND json_extract(body, '$.nextRunAt') > ''"
      " AND json_extract(body, '$.nextRunAt') <= ?"
      " ORDER BY json_extract(body, '$.nextRunAt') LIMIT ?",
      {isoTime(nowMs), int64_t{kDuePerTick}});
  int handled = 0;
  for (auto& row : due) {
    handleDue(s, row.text(0), row.text(1), nowMs);
    ++handled;
  }
  return handled;
}

// Plans every enabled routine of the workspace again from now in its current zone. A time later
// today in a new zone still runs today. Each routine is re-read and saved in its own transaction,
// then announced.
void replanRoutines(Services& s, const std::string& workspaceId) {
  std::string zone = workspaceZone(s, workspaceId);
  for (Json routine : listRecords(s, workspaceId, "routine")) {
    if (!routine.is_object() || !routine.value("enabled", false)) continue;
    Json planned;
    bool changed = s.db->transaction([&] {
      auto current = getRecord(s, workspaceId, "routine", text(routine, "id"));
      if (!current || !current->is_object()) return false;
      planned = *current;
      plan(planned, zone, s.now());
      saveQuietly(s, workspaceId, planned);
      return true;
    });
    if (changed) announce(s, workspaceId, planned);
  }
}

// Wires up the migration, the recovery at start, the four routes, and a job named "routines" that
// hands each tick's time to runDueRoutines.
Area routinesArea(Services& s) {
  Area area;
  area.name = "routines";
  area.migrations = routineMigrations();
  area.start = [&s] { recoverInterruptedRuns(s); };
  area.routes = [&s](Router& router) {
    router.post("/api/routines", [&s](Request& r) { return createRoutine(s, r); });
    router.patch("/api/routines/:routine", [&s](Request& r) { return patchRoutine(s, r); });
    router.post("/api/routines/:routine/run", [&s](Request& r) { return runRoutine(s, r); });
    router.del("/api/routines/:routine", [&s](Request& r) { return deleteRoutine(s, r); });
  };
  area.jobs.push_back({"routines", 1000, [&s](int64_t nowMs) { runDueRoutines(s, nowMs); }});
  return area;
}

}  // namespace murra::cloud
