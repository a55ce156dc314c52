/* The floor for the bootstrap benchmark: the record SELECTs of a bootstrap, run by SQLite alone
 * on the cloud's own database file (read-only, beside the running cloud), every column of every
 * row read as text. No HTTP, no locks of ours, no JSON, no answer built.
 * Usage: bootstrap-sql DB_FILE; then one line per run on stdin, "WORKSPACE_ID PERSON_ID",
 * answered by one line on stdout: "<milliseconds> <rows> <bytes> <cpu milliseconds>". */
#include <sqlite3.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#define VISIBLE                                                                        \
  " AND (audience IS NULL OR EXISTS (SELECT 1 FROM json_each(records.audience) WHERE " \
  "value = ?))"

static const char* const kinds[] = {"bot", "chat", "computer", "key", "routine", "vault", "call"};

static double clockMs(clockid_t clock) {
  struct timespec t;
  clock_gettime(clock, &t);
  return (double)t.tv_sec * 1000.0 + (double)t.tv_nsec / 1e6;
}

static sqlite3_stmt* prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* stmt = NULL;
  if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, NULL) != SQLITE_OK) {
    fprintf(stderr, "prepare failed: %s\n", sqlite3_errmsg(db));
    return NULL;
  }
  return stmt;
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
  sqlite3_stmt* byKind = prepare(
      db, "SELECT body FROM records WHERE workspace_id = ? AND kind = ?" VISIBLE " ORDER BY rowid");
  sqlite3_stmt* messages =
      prepare(db,
              "SELECT chat_id IS NULL, chat_id, body FROM records WHERE workspace_id = ? AND kind "
              "= 'message'" VISIBLE " ORDER BY sort_at DESC, id DESC");
  if (!byKind || !messages) return 1;
  char workspace[256], person[256];
  while (scanf("%255s %255s", workspace, person) == 2) {
    long rows = 0, bytes = 0;
    double started = clockMs(CLOCK_MONOTONIC);
    double cpuStarted = clockMs(CLOCK_PROCESS_CPUTIME_ID);
    for (size_t k = 0; k < sizeof kinds / sizeof kinds[0]; ++k) {
      sqlite3_bind_text(byKind, 1, workspace, -1, SQLITE_STATIC);
      sqlite3_bind_text(byKind, 2, kinds[k], -1, SQLITE_STATIC);
      sqlite3_bind_text(byKind, 3, person, -1, SQLITE_STATIC);
      drain(byKind, &rows, &bytes);
    }
    sqlite3_bind_text(messages, 1, workspace, -1, SQLITE_STATIC);
    sqlite3_bind_text(messages, 2, person, -1, SQLITE_STATIC);
    drain(messages, &rows, &bytes);
    printf("%.3f %ld %ld %.3f\n", clockMs(CLOCK_MONOTONIC) - started, rows, bytes,
           clockMs(CLOCK_PROCESS_CPUTIME_ID) - cpuStarted);
    fflush(stdout);
  }
  sqlite3_finalize(byKind);
  sqlite3_finalize(messages);
  sqlite3_close(db);
  return 0;
}
