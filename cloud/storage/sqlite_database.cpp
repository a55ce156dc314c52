/*
 * Implements the storage interface over one SQLite connection, together with DbRow's typed
 * readers. Every public call takes the recursive mutex_, so calls made from inside a transaction
 * or snapshot callback on the same thread re-enter it while other threads wait. Statements are
 * compiled once per distinct SQL text and kept in statements_ until destruction. bound resets and
 * binds a cached statement, run steps it into copied rows and eachRowText passes views instead.
 * depth_ records an open transaction, so nested transaction and snapshot calls join it.
 */
#include "storage/sqlite_database.h"

#include <sqlite3.h>

#include "core/text.h"

namespace murra::cloud {

std::string DbRow::text(std::size_t i) const {
  const DbValue& v = cells.at(i);
  if (auto s = std::get_if<std::string>(&v)) return *s;
  // Numbers become text; std::to_string gives doubles six decimals, e.g. 2.5 gives "2.500000".
  if (auto n = std::get_if<int64_t>(&v)) return std::to_string(*n);
  if (auto d = std::get_if<double>(&v)) return std::to_string(*d);
  // NULL reads as "".
  return {};
}

int64_t DbRow::integer(std::size_t i) const {
  const DbValue& v = cells.at(i);
  if (auto n = std::get_if<int64_t>(&v)) return *n;
  // A double is truncated toward zero, e.g. 2.9 gives 2; text is not parsed and, like NULL, gives
  // 0.
  if (auto d = std::get_if<double>(&v)) return static_cast<int64_t>(*d);
  return 0;
}

double DbRow::real(std::size_t i) const {
  const DbValue& v = cells.at(i);
  if (auto d = std::get_if<double>(&v)) return *d;
  if (auto n = std::get_if<int64_t>(&v)) return static_cast<double>(*n);
  return 0;
}

std::optional<std::string> DbRow::optText(std::size_t i) const {
  // Tells NULL apart from empty text, which text alone cannot.
  if (isNull(i)) return std::nullopt;
  return text(i);
}

namespace {

// SQLite's allocation statistics take a global lock on every allocation; nothing reads them.
// Must be set before the library starts, so it is done once before the first connection opens.
void configureLibrary() {
  // The static's initialiser runs once, even when several threads open connections at the same
  // time.
  static const bool configured = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return true;
  }();
  (void)configured;
}

}  // namespace

SqliteDatabase::SqliteDatabase(const std::string& path) {
  configureLibrary();
  // No mutex inside SQLite: every use of this connection and its statements holds `mutex_`, so
  // two threads never touch it at once, and a lock per column read would only cost time.
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    // A failed open can still leave a handle that holds the message and has to be closed; it is
    // null only when none could be allocated.
    std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw DbError("cannot open " + path + ": " + message);
  }
  // Waits up to 5000 ms for another connection's lock before a statement gives up as busy.
  sqlite3_busy_timeout(db_, 5000);
  executeScript(
      "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;"
      "PRAGMA temp_store=MEMORY;"
      // Room for a large workspace's pages (up to 64 MiB, taken only as used), so reads such
      // as the bootstrap come from memory instead of the file each time.
      "PRAGMA cache_size=-65536;");
  // Setting journal_mode does not fail when WAL cannot be used; it leaves another mode in force,
  // so the mode is read back and checked.
  auto mode = query("PRAGMA journal_mode", {});
  if (mode.empty() || toLower(mode.front().text(0)) != "wal") {
    throw DbError("the database could not switch to WAL mode");
  }
}

SqliteDatabase::~SqliteDatabase() {
  for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
  if (db_) sqlite3_close(db_);
}

void SqliteDatabase::fail(std::string_view what) {
  throw DbError(std::string(what) + ": " + sqlite3_errmsg(db_));
}

sqlite3_stmt* SqliteDatabase::prepared(std::string_view sql) {
  // The std::less<> comparator lets the lookup use the string_view without building a string.
  auto it = statements_.find(sql);
  if (it != statements_.end()) return it->second;
  sqlite3_stmt* stmt = nullptr;
  // Statements are cached by their exact text, so differently spaced SQL gets its own entry; only
  // the first statement in sql is compiled and anything after it is not run.
  if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                         &stmt, nullptr) != SQLITE_OK) {
    fail("prepare failed for `" + std::string(sql) + "`");
  }
  statements_.emplace(std::string(sql), stmt);
  return stmt;
}

// The prepared statement, reset, with the parameters bound; the caller holds the lock.
sqlite3_stmt* SqliteDatabase::bound(std::string_view sql, const DbValue* params,
                                    std::size_t count) {
  sqlite3_stmt* stmt = prepared(sql);
  // A cached statement may still hold the previous call's state, so it is reset first; clearing
  // bindings sets every parameter not bound below to NULL, including placeholders beyond count.
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  for (std::size_t i = 0; i < count; ++i) {
    int index = static_cast<int>(i + 1);
    const DbValue& v = params[i];
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::nullptr_t>(v)) {
      rc = sqlite3_bind_null(stmt, index);
    } else if (auto n = std::get_if<int64_t>(&v)) {
      rc = sqlite3_bind_int64(stmt, index, *n);
    } else if (auto d = std::get_if<double>(&v)) {
      rc = sqlite3_bind_double(stmt, index, *d);
    } else {
      const std::string& s = std::get<std::string>(v);
      // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string need not outlive the
      // call.
      rc = sqlite3_bind_text(stmt, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) fail("bind failed");
  }
  return stmt;
}

std::vector<DbRow> SqliteDatabase::run(std::string_view sql, const DbValue* params,
                                       std::size_t count) {
  // The mutex is recursive, so execute, which already holds it, can call run.
  std::lock_guard lock(mutex_);
  sqlite3_stmt* stmt = bound(sql, params, count);
  std::vector<DbRow> rows;
  while (true) {
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) {
      sqlite3_reset(stmt);
      fail("statement failed");
    }
    DbRow row;
    int columns = sqlite3_column_count(stmt);
    row.cells.reserve(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) {
      switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_NULL:
          row.cells.emplace_back(nullptr);
          break;
        case SQLITE_INTEGER:
          row.cells.emplace_back(int64_t{sqlite3_column_int64(stmt, c)});
          break;
        case SQLITE_FLOAT:
          row.cells.emplace_back(sqlite3_column_double(stmt, c));
          break;
        // Text and blob columns are both copied byte for byte into a string.
        default: {
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
          int size = sqlite3_column_bytes(stmt, c);
          row.cells.emplace_back(std::string(text ? text : "", static_cast<std::size_t>(size)));
        }
      }
    }
    rows.push_back(std::move(row));
  }
  // Resetting after the last row keeps the cached statement from staying active between calls.
  sqlite3_reset(stmt);
  return rows;
}

void SqliteDatabase::eachRowText(
    std::string_view sql, std::initializer_list<DbValue> params,
    const std::function<void(std::span<const std::string_view>)>& onRow) {
  std::lock_guard lock(mutex_);
  sqlite3_stmt* stmt = bound(sql, params.begin(), params.size());
  // Resets the statement however the loop ends (a callback may throw).
  struct Reset {
    sqlite3_stmt* stmt;
    ~Reset() { sqlite3_reset(stmt); }
  } reset{stmt};
  // The column count is taken once before stepping and reused for every row.
  std::vector<std::string_view> cells(static_cast<std::size_t>(sqlite3_column_count(stmt)));
  while (true) {
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) fail("statement failed");
    for (std::size_t c = 0; c < cells.size(); ++c) {
      int column = static_cast<int>(c);
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
      // A NULL column gives a view with null data, while empty text has non-null data; every view
      // points into SQLite's buffer and is valid only until the next step.
      cells[c] = text ? std::string_view(
                            text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)))
                      : std::string_view();
    }
    onRow(cells);
  }
}

std::vector<DbRow> SqliteDatabase::query(std::string_view sql,
                                         std::initializer_list<DbValue> params) {
  return run(sql, params.begin(), params.size());
}

std::vector<DbRow> SqliteDatabase::query(std::string_view sql, const std::vector<DbValue>& params) {
  return run(sql, params.data(), params.size());
}

int64_t SqliteDatabase::execute(std::string_view sql, std::initializer_list<DbValue> params) {
  std::lock_guard lock(mutex_);
  run(sql, params.begin(), params.size());
  // The lock is held across the run and the change count, so no other thread's statement can
  // change the count in between.
  return sqlite3_changes64(db_);
}

void SqliteDatabase::executeScript(std::string_view sql) {
  std::lock_guard lock(mutex_);
  // sqlite3_exec needs NUL-terminated text, which a string_view need not be.
  std::string text(sql);
  char* error = nullptr;
  if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : "unknown error";
    sqlite3_free(error);
    throw DbError("script failed: " + message);
  }
}

bool SqliteDatabase::transaction(const std::function<bool()>& work) {
  std::lock_guard lock(mutex_);
  // A nested call runs its work inside the outer transaction and returns its result; only the
  // outermost work's result decides on commit or rollback.
  if (depth_ > 0) {
    ++depth_;
    struct Leave {
      int& depth;
      ~Leave() { --depth; }
    } leave{depth_};
    return work();
  }
  // IMMEDIATE takes the write lock at the start, so any wait for another writer happens here
  // rather than midway through the work.
  executeScript("BEGIN IMMEDIATE");
  depth_ = 1;
  bool commit = false;
  try {
    commit = work();
  } catch (...) {
    // depth_ is cleared before the rollback so it reads 0 even if the rollback itself throws.
    depth_ = 0;
    executeScript("ROLLBACK");
    throw;
  }
  depth_ = 0;
  executeScript(commit ? "COMMIT" : "ROLLBACK");
  return commit;
}

void SqliteDatabase::snapshot(const std::function<void()>& work) {
  std::lock_guard lock(mutex_);
  // Inside a transaction or snapshot the work simply runs within it.
  if (depth_ > 0) {
    work();
    return;
  }
  // A deferred BEGIN takes no write lock; a write inside would still join it.
  execute("BEGIN");
  depth_ = 1;
  try {
    work();
  } catch (...) {
    depth_ = 0;
    executeScript("ROLLBACK");
    throw;
  }
  depth_ = 0;
  // A failed COMMIT leaves the transaction open, so it is rolled back before the error is passed
  // on.
  try {
    execute("COMMIT");
  } catch (...) {
    executeScript("ROLLBACK");
    throw;
  }
}

}  // namespace murra::cloud
