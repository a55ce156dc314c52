/*
 * Gives bots the follow_up reply tool and the time reader it depends on. followUpTool describes
 * the tool's JSON arguments to the model and names followUp as its handler. followUp trims the
 * note, reads dueAt with parseModelTime in the workspace's own time zone and hands both to
 * addFollowUp, which checks and stores them. The HttpErrors addFollowUp throws become tool errors
 * the model can read and act on. parseModelTime accepts ISO 8601 with "Z", with an offset or with
 * no offset, and answers milliseconds since the epoch.
 */
#include "areas/followups/follow_up_tool.h"

#include <date/tz.h>

#include <regex>

#include "areas/followups/followups.h"
#include "core/text.h"

namespace murra::cloud {

namespace {

// A workspace without a row falls back to UTC, so a time without an offset is still read somehow.
std::string workspaceZone(Services& s, const std::string& workspaceId) {
  auto row = s.db->queryOne("SELECT time_zone FROM workspaces WHERE id = ?", {workspaceId});
  return row ? row->text(0) : std::string("UTC");
}

ToolOutcome followUp(const ToolContext& c, const Json& arguments) {
  std::string note = trim(arguments["note"].get<std::string>());
  if (note.empty()) return ToolOutcome::error("note must not be blank.");
  std::string zone = workspaceZone(c.s, c.workspaceId);
  auto due = parseModelTime(arguments["dueAt"].get<std::string>(), zone);
  if (!due) {
    return ToolOutcome::error("dueAt must be an ISO 8601 time such as 2026-03-02T09:00:00+01:00.");
  }
  try {
    Json kept =
        addFollowUp(c.s, c.workspaceId, c.bot.value("id", ""), c.chat.value("id", ""), note, *due);
    // The confirmation quotes dueAt as isoTime writes the stored value, not the text the model
    // sent.
    return {"Follow-up set for " + kept["dueAt"].get<std::string>() + ".", false, false};
  } catch (const HttpError& e) {
    // 409 is the only status mapped on its own: the bot's open follow-ups are at the limit; every
    // other HttpError is answered with the time rule.
    if (e.status == 409) return ToolOutcome::error("You already have 50 open follow-ups.");
    return ToolOutcome::error("dueAt must lie in the future and within a year.");
  }
}

}  // namespace

std::optional<int64_t> parseModelTime(const std::string& text, const std::string& timeZone) {
  static const std::regex kPattern(
      R"(^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2})(?::(\d{2})(?:\.(\d{1,9}))?)?(Z|[+-]\d{2}:?\d{2})?$)");
  std::smatch m;
  std::string given = trim(text);
  if (!std::regex_match(given, m, kPattern)) return std::nullopt;
  using namespace std::chrono;
  date::year_month_day day{date::year{std::stoi(m[1])},
                           date::month{static_cast<unsigned>(std::stoi(m[2]))},
                           date::day{static_cast<unsigned>(std::stoi(m[3]))}};
  int hour = std::stoi(m[4]);
  int minute = std::stoi(m[5]);
  int second = m[6].matched ? std::stoi(m[6]) : 0;
  // day.ok() refuses dates that do not exist in the calendar, and hours stop at 23, so a "24:00"
  // time gives nothing.
  if (!day.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  milliseconds millis{0};
  // The fraction is padded and cut to three digits: ".25" becomes "2500", then "250" ms; ".123456"
  // becomes "123", so digits past milliseconds are dropped, not rounded.
  if (m[7].matched) millis = milliseconds{std::stoi((m[7].str() + "00").substr(0, 3))};
  auto clock = hours{hour} + minutes{minute} + seconds{second} + millis;
  if (!m[8].matched) {
    // No offset: the workspace's own wall clock.
    try {
      date::local_time<milliseconds> local{date::local_days{day}.time_since_epoch() + clock};
      // choose::earliest picks the earlier instant when a local time occurs twice; an unknown zone
      // makes locate_zone throw, which is answered with nothing.
      auto sys = date::locate_zone(timeZone)->to_sys(local, date::choose::earliest);
      return sys.time_since_epoch().count();
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
  milliseconds offset{0};
  std::string z = m[8].str();
  if (z != "Z") {
    std::string digits = z.substr(1);
    // The pattern allows "+01:00" or "+0100"; removing the colon gives four digits either way,
    // read as hours then minutes.
    if (digits.size() == 5) digits.erase(2, 1);
    offset = hours{std::stoi(digits.substr(0, 2))} + minutes{std::stoi(digits.substr(2, 2))};
    if (z[0] == '-') offset = -offset;
  }
  // UTC is the wall time minus the offset: 00:30 at +01:00 gives 23:30 UTC on the day before.
  auto sys = date::sys_days{day}.time_since_epoch() + clock - offset;
  return duration_cast<milliseconds>(sys).count();
}

Tool followUpTool() {
  // The 1 to 500 length bounds match what addFollowUp accepts, so the model hears the rule before
  // it calls.
  Json properties = {
      {"note", {{"type", "string"}, {"minLength", 1}, {"maxLength", 500}}},
      {"dueAt",
       {{"type", "string"},
        {"description",
         "When to come back, ISO 8601 with offset (e.g. 2026-03-02T09:00:00+01:00); in the "
         "future and within a year."}}}};
  return {"follow_up",
          "Set yourself a reminder to come back to this chat at a later time, for example when "
          "someone asks you to get back to them tomorrow. When it is due, its note reaches you "
          "here as a new turn.",
          {{"type", "object"},
           {"properties", properties},
           {"required", {"note", "dueAt"}},
           {"additionalProperties", false}},
          followUp,
          {}};
}

}  // namespace murra::cloud
