/*
 * Gathers the model key and spend migrations and builds one ReplyEngine that the chat, approval,
 * key and spend routes share. Key routes get its settings and vault, and their tasks run through
 * the engine's runOffLoop. The engine is started with a callback that expires approvals after the
 * configured approvalSeconds.
 */
#include "areas/conversation_area.h"

#include "areas/model_keys.h"
#include "areas/replies.h"
#include "areas/spend.h"

namespace murra::cloud {

std::vector<Migration> conversationMigrations() {
  // Model key migrations come first, then the spend ones, in their own order.
  std::vector<Migration> steps = modelKeyMigrations();
  for (auto& step : spendMigrations()) steps.push_back(step);
  return steps;
}

void registerConversationAreas(Router& router, Services& s) {
  // No reply survives a restart, so no bot can still be working.
  s.db->execute(
      "UPDATE records SET body = json_set(body, '$.status', 'idle') WHERE kind = 'bot'"
      " AND json_extract(body, '$.status') = 'working'");
  auto replies =
      std::make_shared<ReplyEngine>(s, loadModelSettings(), s.settings.dataDir + "/model-keys.key");
  registerChatRoutes(router, s, *replies);
  registerApprovalRoutes(router, s, *replies);
  registerBotRoutes(router, s);
  ReplyEngine* engine = replies.get();
  registerKeyRoutes(router, s, replies->settings(), replies->vault(),
                    [engine](std::function<void()> task) { engine->runOffLoop(std::move(task)); });
  registerSpendRoutes(router, s);
  // The seconds are read once here and captured by value, so the callback does not reach back into
  // the settings object.
  int approvalSeconds = replies->settings().approvalSeconds;
  replies->start([&s, approvalSeconds] { expireApprovals(s, approvalSeconds); });
  addSpendBootstrap(s, replies);
}

}  // namespace murra::cloud
