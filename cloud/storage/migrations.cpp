/*
 * Creates the bookkeeping table when it is missing, then runs each listed step whose module and
 * version are not yet recorded, counting those it ran.
 */
#include "storage/migrations.h"

namespace murra::cloud {

int applyMigrations(Database& db, const std::vector<Migration>& steps) {
  db.executeScript(
      "CREATE TABLE IF NOT EXISTS schema_migrations ("
      " module TEXT NOT NULL, version INTEGER NOT NULL, applied_at TEXT NOT NULL"
      " DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')), PRIMARY KEY (module, version))");
  int applied = 0;
  for (const Migration& step : steps) {
    bool done = db.queryOne("SELECT 1 FROM schema_migrations WHERE module = ? AND version = ?",
                            {step.module, int64_t{step.version}})
                    .has_value();
    if (done) continue;
    // The step's script and its record share one transaction, so a failing step leaves neither
    // behind; the DbError leaves applyMigrations and later steps are not run.
    db.transaction([&] {
      db.executeScript(step.sql);
      db.execute("INSERT INTO schema_migrations (module, version) VALUES (?, ?)",
                 {step.module, int64_t{step.version}});
      return true;
    });
    ++applied;
  }
  return applied;
}

}  // namespace murra::cloud
