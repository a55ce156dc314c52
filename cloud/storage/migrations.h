// Versioned schema migrations. Each area owns its tables and lists its migrations under its own
// module name; versions count up from 1 per module and a step, once applied, is never edited.
#pragma once

#include <string>
#include <vector>

#include "storage/database.h"

namespace murra::cloud {

struct Migration {
  std::string module;
  int version;
  std::string sql;
};

// Applies, in one transaction each, every step not applied yet (in list order per module).
// Answers the number of steps applied. Throws DbError when a step fails.
int applyMigrations(Database& db, const std::vector<Migration>& steps);

}  // namespace murra::cloud
