// Every area of the cloud: its migrations, its routes and (where it has records) its part of
// the bootstrap answer. app.cpp wires them in the order listed there.
#pragma once

#include <vector>

#include "app.h"

namespace murra::cloud {

std::vector<Migration> authMigrations();
void registerAuthRoutes(Router& router, Services& s);

std::vector<Migration> teamMigrations();
void registerTeamRoutes(Router& router, Services& s);
void addTeamBootstrap(Services& s);

std::vector<Migration> recordMigrations();
void addRecordBootstrap(Services& s);

void registerBootstrapRoutes(Router& router, Services& s);
void registerDevRoutes(Router& router, Services& s);

}  // namespace murra::cloud

namespace murra::cloud {
void seedInvite(Services& s, const std::string& workspaceId, const Json& record);
}  // namespace murra::cloud
