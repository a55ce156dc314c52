/*
 * Builds the text added to a reply's system prompt. It starts with the current time in the
 * workspace's zone, then the facts the bot keeps in memory for this chat, then notes from
 * telephony, the vault and integrations, in that order. nowInZone formats an instant, and
 * promptContext joins the pieces into one string.
 */
#include "areas/replies/prompt_context.h"

#include <date/tz.h>

#include "areas/integrations/integrations.h"
#include "areas/memories/memories.h"
#include "areas/phone/telephony.h"
#include "areas/vault/vault_use.h"

namespace murra::cloud {

std::string nowInZone(int64_t epochMs, const std::string& timeZone) {
  using std::chrono::milliseconds;
  date::sys_time<milliseconds> instant{milliseconds(epochMs)};
  try {
    // The instant is rounded down to the minute before it is put in the zone, so 15:00:59 prints
    // as 15:00.
    auto local =
        date::make_zoned(date::locate_zone(timeZone), date::floor<std::chrono::minutes>(instant));
    return date::format("%A, %Y-%m-%d %H:%M (UTC%Ez, ", local) + timeZone + ")";
  } catch (const std::exception&) {
    // locate_zone throws on an unknown zone name, and the time is then shown in UTC with no zone
    // name.
    return date::format("%A, %Y-%m-%d %H:%M (UTC)", date::floor<std::chrono::minutes>(instant));
  }
}

std::string promptContext(Services& s, const std::string& workspaceId, const std::string& botId,
                          const Json& chat, std::size_t memoryBudgetChars) {
  // A workspace with no row falls back to "UTC".
  auto zone = s.db->queryOne("SELECT time_zone FROM workspaces WHERE id = ?", {workspaceId});
  std::string text = "\n\nIt is now " + nowInZone(s.now(), zone ? zone->text(0) : "UTC") +
                     " in this workspace's time zone.";
  auto facts = memoryFacts(s, workspaceId, botId, chat, memoryBudgetChars);
  if (!facts.empty()) {
    text += "\n\nFacts you keep in memory (newest first; rely on them):";
    for (const auto& fact : facts) text += "\n- " + fact;
  }
  text += "\n\n" + telephony(s).promptNote();
  text += vaultPromptNote(s, workspaceId, botId);
  text += integrationsPromptNote(s, chat);
  return text;
}

}  // namespace murra::cloud
