#include "areas/conversation_area.h"

#include "areas/model_keys.h"
#include "areas/replies.h"
#include "areas/spend.h"

namespace murra::cloud {

std::vector<Migration> conversationMigrations() {
  std::vector<Migration> steps = modelKeyMigrations();
  for (auto& step : spendMigrations()) steps.push_back(step);
  return steps;
}

void registerConversationAreas(Router& router, Services& s) {
  auto replies =
      std::make_shared<ReplyEngine>(s, loadModelSettings(), s.settings.dataDir + "/model-keys.key");
  registerChatRoutes(router, s, *replies);
  registerApprovalRoutes(router, s, *replies);
  registerBotRoutes(router, s);
  registerKeyRoutes(router, s, replies->settings(), replies->vault());
  registerSpendRoutes(router, s);
  int approvalSeconds = replies->settings().approvalSeconds;
  replies->start([&s, approvalSeconds] { expireApprovals(s, approvalSeconds); });
  addSpendBootstrap(s, replies);
}

}  // namespace murra::cloud
