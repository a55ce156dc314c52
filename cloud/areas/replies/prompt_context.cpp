#include "areas/replies/prompt_context.h"

#include "areas/memories/memories.h"
#include "areas/phone/telephony.h"

namespace murra::cloud {

std::string promptContext(Services& s, const std::string& workspaceId, const std::string& botId,
                          const Json& chat, std::size_t memoryBudgetChars) {
  std::string text;
  auto facts = memoryFacts(s, workspaceId, botId, chat, memoryBudgetChars);
  if (!facts.empty()) {
    text += "\n\nFacts you keep in memory (newest first; rely on them):";
    for (const auto& fact : facts) text += "\n- " + fact;
  }
  text += "\n\n" + telephony(s).promptNote();
  return text;
}

}  // namespace murra::cloud
