/* The floor for the bootstrap benchmark: the SELECTs of a bootstrap, as the cloud runs them and in
 * its order (the session, the membership, the workspace and its people, invites, spend, every
 * record list and the newest messages), run by SQLite alone on the cloud's own database file
 * (read-only, beside the running cloud), every column of every row read as text. No HTTP, no
 * locks of ours, no JSON, no answer built.
 * Usage: bootstrap-sql DB_FILE; then one line per run on stdin,
 * "WORKSPACE_ID PERSON_ID TOKEN_HASH" (the hex SHA-256 of the sign-in's token), answered by one
 * line on stdout: "<milliseconds> <rows> <bytes> <cpu milliseconds>". */
#include <sqlite3.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#define VISIBLE                                                                        \
  " AND (audience IS NULL OR EXISTS (SELECT 1 FROM json_each(records.audience) WHERE " \
  "value = ?))"

/* Parameters: 'w' workspace id, 'p' person id, 't' token hash, 'n' now (ms), 'm' this month,
 * 'k' the statement's record kind. */
struct Step {
  const char* sql;
  const char* params;
  const char* kind;
};

static const struct Step steps[] = {
    /* who asks and for which workspace */
    {"SELECT person_id FROM sessions WHERE token_hash = ? AND revoked_at IS NULL", "t", NULL},
    {"SELECT role FROM members WHERE workspace_id = ? AND person_id = ?", "wp", NULL},
    /* the team */
    {"SELECT id, name, time_zone, owner_id, ai_limit_eur, ai_block_eur, wake_model FROM "
     "workspaces WHERE id = ?",
     "w", NULL},
    {"SELECT w.id, w.name, m.role FROM members m JOIN workspaces w ON w.id = m.workspace_id "
     "WHERE m.person_id = ? ORDER BY m.joined_at, w.id",
     "p", NULL},
    {"SELECT p.id, p.name, p.email, m.role FROM members m JOIN people p ON p.id = m.person_id "
     "WHERE m.workspace_id = ? ORDER BY (m.role = 'owner') DESC, m.joined_at, m.person_id",
     "w", NULL},
    {"SELECT id, hint, role, invited_by, expires_at FROM invites WHERE workspace_id = ? AND "
     "used_at IS NULL AND revoked_at IS NULL AND expires_at > ? ORDER BY created_at",
     "wn", NULL},
    {"SELECT id, email, name, bots_use_hub FROM people WHERE id = ?", "p", NULL},
    /* the records, in the order of their kinds' names */
    {"SELECT body FROM records WHERE workspace_id = ? AND kind = ?" VISIBLE " ORDER BY rowid",
     "wkp", "bot"},
    {"SELECT body FROM records WHERE workspace_id = ? AND kind = ?" VISIBLE " ORDER BY rowid",
     "wkp", "chat"},
    {"SELECT body FROM records WHERE workspace_id = ? AND kind = ?" VISIBLE " ORDER BY rowid",
     "wkp", "computer"},
    {"SELECT body FROM records WHERE workspace_id = ? AND kind = ?" VISIBLE " ORDER BY rowid",
     "wkp", "key"},
    {"SELECT chat_id, body FROM records WHERE workspace_id = ? AND kind = "
     "'message'" VISIBLE " ORDER BY sort_at DESC, id DESC",
     "wp", NULL},
    {"SELECT body FROM records WHERE workspace_id = ? AND kind = ?" VISIBLE " ORDER BY rowid",
     "wkp", "routine"},
    {"SELECT body FROM records WHERE workspace_id = ? AND kind = ?" VISIBLE " ORDER BY rowid",
     "wkp", "vault"},
    /* calls (their transcripts' readers are looked up per call) */
    {"SELECT body FROM records WHERE workspace_id = ? AND kind = ? ORDER BY rowid", "wk", "call"},
    /* spend, for an owner or admin */
    {"SELECT time_zone FROM workspaces WHERE id = ?", "w", NULL},
    {"SELECT eur FROM ai_usage_months WHERE workspace_id = ? AND month = ?", "wm", NULL},
    {"SELECT ai_limit_eur FROM workspaces WHERE id = ?", "w", NULL},
    /* what the sign-in granted */
    {"SELECT hub_write FROM sessions WHERE token_hash = ? AND revoked_at IS NULL", "t", NULL},
};
#define STEPS (sizeof steps / sizeof steps[0])

static double clockMs(clockid_t clock) {
  struct timespec t;
  clock_gettime(clock, &t);
  return (double)t.tv_sec * 1000.0 + (double)t.tv_nsec / 1e6;
}

/* Steps through every row, touching each column's text; adds to the counters. */
static void drain(sqlite3_stmt* stmt, long* rows, long* bytes) {
  int columns = sqlite3_column_count(stmt);
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    ++*rows;
    for (int c = 0; c < columns; ++c) {
      sqlite3_column_text(stmt, c);
      *bytes += sqlite3_column_bytes(stmt, c);
    }
  }
  sqlite3_reset(stmt);
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s DB_FILE\n", argv[0]);
    return 2;
  }
  sqlite3* db = NULL;
  if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, NULL) !=
      SQLITE_OK) {
    fprintf(stderr, "cannot open %s\n", argv[1]);
    return 1;
  }
  /* The same page cache as the cloud gives itself. */
  sqlite3_exec(db, "PRAGMA cache_size=-65536", NULL, NULL, NULL);
  sqlite3_stmt* prepared[STEPS];
  for (size_t i = 0; i < STEPS; ++i) {
    if (sqlite3_prepare_v3(db, steps[i].sql, -1, SQLITE_PREPARE_PERSISTENT, &prepared[i], NULL) !=
        SQLITE_OK) {
      fprintf(stderr, "prepare failed: %s\n", sqlite3_errmsg(db));
      return 1;
    }
  }
  char workspace[256], person[256], token[256];
  while (scanf("%255s %255s %255s", workspace, person, token) == 3) {
    long rows = 0, bytes = 0;
    double started = clockMs(CLOCK_MONOTONIC);
    double cpuStarted = clockMs(CLOCK_PROCESS_CPUTIME_ID);
    time_t now = time(NULL);
    struct tm utc;
    gmtime_r(&now, &utc);
    char month[16];
    strftime(month, sizeof month, "%Y-%m", &utc);
    for (size_t i = 0; i < STEPS; ++i) {
      int n = 0;
      for (const char* p = steps[i].params; *p; ++p) {
        ++n;
        switch (*p) {
          case 'w':
            sqlite3_bind_text(prepared[i], n, workspace, -1, SQLITE_STATIC);
            break;
          case 'p':
            sqlite3_bind_text(prepared[i], n, person, -1, SQLITE_STATIC);
            break;
          case 't':
            sqlite3_bind_text(prepared[i], n, token, -1, SQLITE_STATIC);
            break;
          case 'n':
            sqlite3_bind_int64(prepared[i], n, (sqlite3_int64)now * 1000);
            break;
          case 'm':
            sqlite3_bind_text(prepared[i], n, month, -1, SQLITE_STATIC);
            break;
          case 'k':
            sqlite3_bind_text(prepared[i], n, steps[i].kind, -1, SQLITE_STATIC);
            break;
        }
      }
      drain(prepared[i], &rows, &bytes);
    }
    printf("%.3f %ld %ld %.3f\n", clockMs(CLOCK_MONOTONIC) - started, rows, bytes,
           clockMs(CLOCK_PROCESS_CPUTIME_ID) - cpuStarted);
    fflush(stdout);
  }
  for (size_t i = 0; i < STEPS; ++i) sqlite3_finalize(prepared[i]);
  sqlite3_close(db);
  return 0;
}
