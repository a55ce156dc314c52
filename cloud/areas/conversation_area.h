// Chats, messages, approvals, bots, model keys, spend and bot replies: the conversation areas
// of the cloud. app.cpp adds their migrations and calls registerConversationAreas once.
#pragma once

#include <vector>

#include "app.h"

namespace murra::cloud {

class ReplyEngine;

std::vector<Migration> conversationMigrations();
// Registers the routes and the bootstrap part and starts the reply workers.
void registerConversationAreas(Router& router, Services& s);

// Internal wiring between the areas' files.
void registerChatRoutes(Router& router, Services& s, ReplyEngine& replies);
void registerApprovalRoutes(Router& router, Services& s, ReplyEngine& replies);
void registerBotRoutes(Router& router, Services& s);
// Marks every pending approval whose time is up as "expired" and announces it.
void expireApprovals(Services& s, int approvalSeconds);

}  // namespace murra::cloud
