/*
 * Records each model reply's token use as one row of ai_usage, tagged with the month as the
 * workspace's own time zone reads it, and prices it from the model settings when a price exists. A
 * database trigger adds every new row into per-bot-and-model and per-month running totals. The
 * limit check, the bootstrap summary and the admin-only spend route read those totals, never the
 * raw rows, and every booking announces "spend.changed". Two further routes always answer an empty
 * record and an empty model list.
 */
#include "areas/spend/spend.h"

#include <date/tz.h>

#include <chrono>
#include <cmath>
#include <cstdio>

#include "areas/records/records.h"
#include "core/bootstrap_answer.h"
#include "events/events.h"

namespace murra::cloud {

namespace {

// Version 1 keeps one row per booked use, with eur NULL when no price was known. Version 2 first
// fills both totals tables from the rows already stored and then adds the trigger, so totals
// include uses booked before it.
std::vector<Migration> spendMigrations() {
  return {{"spend", 1, R"SQL(
CREATE TABLE ai_usage (
  workspace_id TEXT NOT NULL,
  month TEXT NOT NULL,
  bot_id TEXT NOT NULL,
  bot_name TEXT NOT NULL,
  provider TEXT NOT NULL,
  model TEXT NOT NULL,
  input_tokens INTEGER NOT NULL,
  output_tokens INTEGER NOT NULL,
  eur REAL,
  at INTEGER NOT NULL
);
CREATE INDEX ai_usage_by_month ON ai_usage (workspace_id, month);
)SQL"},
          // Running totals, kept by a trigger on every booked use: the limit check before each
          // reply and the month's figures then read a few rows instead of every use.
          {"spend", 2, R"SQL(
CREATE TABLE ai_usage_sums (
  workspace_id TEXT NOT NULL,
  month TEXT NOT NULL,
  bot_id TEXT NOT NULL,
  provider TEXT NOT NULL,
  model TEXT NOT NULL,
  eur REAL NOT NULL,
  priced INTEGER NOT NULL,
  tokens INTEGER NOT NULL,
  unpriced_tokens INTEGER NOT NULL,
  PRIMARY KEY (workspace_id, month, bot_id, provider, model)
) WITHOUT ROWID;
CREATE TABLE ai_usage_months (
  workspace_id TEXT NOT NULL,
  month TEXT NOT NULL,
  eur REAL NOT NULL,
  PRIMARY KEY (workspace_id, month)
) WITHOUT ROWID;
INSERT INTO ai_usage_sums
  SELECT workspace_id, month, bot_id, provider, model, COALESCE(SUM(eur), 0), COUNT(eur),
         SUM(input_tokens + output_tokens),
         SUM(CASE WHEN eur IS NULL THEN input_tokens + output_tokens ELSE 0 END)
  FROM ai_usage GROUP BY workspace_id, month, bot_id, provider, model;
INSERT INTO ai_usage_months
  SELECT workspace_id, month, COALESCE(SUM(eur), 0) FROM ai_usage GROUP BY workspace_id, month;
CREATE TRIGGER ai_usage_summed AFTER INSERT ON ai_usage BEGIN
  INSERT INTO ai_usage_sums VALUES (
    NEW.workspace_id, NEW.month, NEW.bot_id, NEW.provider, NEW.model, COALESCE(NEW.eur, 0),
    NEW.eur IS NOT NULL, NEW.input_tokens + NEW.output_tokens,
    CASE WHEN NEW.eur IS NULL THEN NEW.input_tokens + NEW.output_tokens ELSE 0 END)
  ON CONFLICT DO UPDATE SET eur = eur + excluded.eur, priced = priced + excluded.priced,
    tokens = tokens + excluded.tokens, unpriced_tokens = unpriced_tokens + excluded.unpriced_tokens;
  INSERT INTO ai_usage_months VALUES (NEW.workspace_id, NEW.month, COALESCE(NEW.eur, 0))
  ON CONFLICT DO UPDATE SET eur = eur + excluded.eur;
END;
)SQL"}};
}

}  // namespace

// The zone's wall-clock date picks the month: 23:30 UTC on 31 December reads 00:30 on 1 January in
// Europe/Berlin, giving "2027-01" where UTC gives "2026-12".
std::string monthOf(int64_t epochMs, const std::string& timeZone) {
  using std::chrono::milliseconds;
  date::sys_time<milliseconds> instant{milliseconds(epochMs)};
  date::year_month_day ymd;
  try {
    ymd = date::year_month_day{
        date::floor<date::days>(date::locate_zone(timeZone)->to_local(instant))};
  } catch (const std::exception&) {
    // An unknown zone (PATCH never stores one) falls back to UTC rather than failing a reply.
    ymd = date::year_month_day{date::floor<date::days>(instant)};
  }
  // Four year digits, a dash and two month digits fit easily in 32 bytes.
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()));
  return text;
}

// A workspace with no row is read in UTC, like an unknown zone in monthOf.
std::string currentMonth(Services& s, const std::string& workspaceId) {
  auto row = s.db->queryOne("SELECT time_zone FROM workspaces WHERE id = ?", {workspaceId});
  return monthOf(s.now(), row ? row->text(0) : std::string("UTC"));
}

void bookUsage(Services& s, const ModelSettings& settings, const std::string& workspaceId,
               const Usage& usage) {
  // Price keys name Anthropic models bare and every other provider as "provider/model", so the
  // lookup must build the same shape.
  std::string identifier =
      usage.provider == "anthropic" ? usage.model : usage.provider + "/" + usage.model;
  // Stays NULL when the identifier has no price; the trigger then counts the tokens as unpriced
  // and adds 0 euros.
  DbValue eur = nullptr;
  auto price = settings.prices.find(identifier);
  if (price != settings.prices.end()) {
    // Prices are per million tokens: 1,000 input tokens at 3.0 and 500 output tokens at 15.0 cost
    // (3,000 + 7,500) / 1e6 = 0.0105 euros.
    eur = (static_cast<double>(usage.inputTokens) * price->second.inEur +
           static_cast<double>(usage.outputTokens) * price->second.outEur) /
          1e6;
  }
  // The month is taken at booking time in the workspace's zone. The trigger then updates both
  // totals tables within this same insert.
  s.db->execute(
      "INSERT INTO ai_usage (workspace_id, month, bot_id, bot_name, provider, model,"
      " input_tokens, output_tokens, eur, at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {workspaceId, currentMonth(s, workspaceId), usage.botId, usage.botName, usage.provider,
       usage.model, usage.inputTokens, usage.outputTokens, eur, s.now()});
  s.hub.publish(workspaceId, events::spendChanged());
}

double spentThisMonth(Services& s, const std::string& workspaceId) {
  auto row = s.db->queryOne("SELECT eur FROM ai_usage_months WHERE workspace_id = ? AND month = ?",
                            {workspaceId, currentMonth(s, workspaceId)});
  // No totals row yet for this month means nothing was spent.
  return row ? row->real(0) : 0.0;
}

std::optional<double> monthlyLimit(Services& s, const std::string& workspaceId) {
  return aiLimitEur(s, workspaceId);
}

// No limit never blocks. Reaching the limit exactly counts as reached, so a limit of 0 blocks from
// the first reply, because spending is never below 0.
bool limitReached(Services& s, const std::string& workspaceId) {
  auto limit = monthlyLimit(s, workspaceId);
  return limit && spentThisMonth(s, workspaceId) >= *limit;
}

namespace {

// Rounds to millionths of a euro, e.g. 0.01050049 becomes 0.0105, so float sums show no long
// tails.
Json money(double eur) { return std::round(eur * 1e6) / 1e6; }

Json summary(Services& s, const std::string& workspaceId) {
  double eur = spentThisMonth(s, workspaceId);
  auto limit = monthlyLimit(s, workspaceId);
  // "ok" is the opposite of limitReached, worked out from the same two reads.
  return {{"ok", !limit || eur < *limit},
          {"eur", money(eur)},
          {"limitEur", limit ? Json(*limit) : Json(nullptr)}};
}

// Builds the admin view from the month's totals: the summary without "ok", tokens that carried no
// price, then the same rows grouped once by bot and once by provider and model. Each group is
// ordered by euros, then by tokens.
Json spendAnswer(Services& s, const std::string& workspaceId) {
  std::string month = currentMonth(s, workspaceId);
  Json answer = summary(s, workspaceId);
  answer.erase("ok");
  answer["month"] = month;
  auto unpriced = s.db->queryOne(
      "SELECT COALESCE(SUM(unpriced_tokens), 0) FROM ai_usage_sums"
      " WHERE workspace_id = ? AND month = ?",
      {workspaceId, month});
  answer["unpricedTokens"] = unpriced ? unpriced->integer(0) : 0;
  // A bot's or model's amount is null when none of its use was priced.
  Json bots = Json::array();
  for (auto& row : s.db->query("SELECT bot_id, SUM(eur), SUM(priced), SUM(tokens)"
                               " FROM ai_usage_sums WHERE workspace_id = ? AND month = ?"
                               " GROUP BY bot_id ORDER BY SUM(eur) DESC, SUM(tokens) DESC",
                               {workspaceId, month})) {
    // The name comes from the bot's current record, so a deleted bot is listed with a null name.
    // Its use still counts.
    auto bot = getRecord(s, workspaceId, "bot", row.text(0));
    bots.push_back(
        {{"botId", row.text(0)},
         {"name", bot && bot->is_object() ? Json(bot->value("name", "")) : Json(nullptr)},
         {"eur", row.integer(2) > 0 ? money(row.real(1)) : Json(nullptr)},
         {"tokens", row.integer(3)}});
  }
  answer["bots"] = bots;
  Json models = Json::array();
  for (auto& row : s.db->query("SELECT provider, model, SUM(eur), SUM(priced), SUM(tokens)"
                               " FROM ai_usage_sums WHERE workspace_id = ? AND month = ?"
                               " GROUP BY provider, model ORDER BY SUM(eur) DESC, SUM(tokens) DESC",
                               {workspaceId, month})) {
    models.push_back({{"provider", row.text(0)},
                      {"model", row.text(1)},
                      {"eur", row.integer(3) > 0 ? money(row.real(2)) : Json(nullptr)},
                      {"tokens", row.integer(4)}});
  }
  answer["models"] = models;
  return answer;
}

}  // namespace

namespace {

void registerSpendRoutes(Router& router, Services& s) {
  // Only owners and admins may read the breakdown. Members get 403.
  router.get("/api/spend", [&s](Request& r) {
    Member m = requireMember(s, r);
    if (!m.isAdmin()) throw HttpError(403, "forbidden", "Only owners and admins see the spend.");
    return jsonResponse(spendAnswer(s, m.workspaceId));
  });
  // Hosted models are not offered by this cloud: no record and an empty list.
  router.get("/api/orvex-ai", [&s](Request& r) {
    requireMember(s, r);
    return jsonResponse(nullptr);
  });
  router.get("/api/orvex-ai/models", [&s](Request& r) {
    requireMember(s, r);
    return jsonResponse({{"models", Json::array()}});
  });
}

// The bootstrap's "spend" summary for owners and admins, null for members; "orvexAi" null.
BootstrapPart spendBootstrap(Services& s) {
  return [&s](const Member& m, BootstrapAnswer& answer) {
    answer.fields["spend"] = m.isAdmin() ? summary(s, m.workspaceId) : Json(nullptr);
    answer.fields["orvexAi"] = nullptr;
  };
}

}  // namespace

// Joins the migrations, routes and bootstrap part into the area. The routes and bootstrap keep a
// reference to `s`, so the Services must outlive the area.
Area spendArea(Services& s) {
  Area area;
  area.name = "spend";
  area.migrations = spendMigrations();
  area.routes = [&s](Router& router) { registerSpendRoutes(router, s); };
  area.bootstrap = spendBootstrap(s);
  return area;
}

}  // namespace murra::cloud
