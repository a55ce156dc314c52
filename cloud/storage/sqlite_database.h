// SQLite behind the storage interface: WAL journal with synchronous=FULL, so every committed
// change is on disk before the API acknowledges it (it survives kill -9 and power loss).
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "storage/database.h"

struct sqlite3;
struct sqlite3_stmt;

namespace murra::cloud {

class SqliteDatabase final : public Database {
 public:
  // Opens (creating when needed) the database file; throws DbError when it cannot.
  explicit SqliteDatabase(const std::string& path);
  ~SqliteDatabase() override;
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  std::vector<DbRow> query(std::string_view sql, std::initializer_list<DbValue> params) override;
  std::vector<DbRow> query(std::string_view sql, const std::vector<DbValue>& params) override;
  void eachRowText(std::string_view sql, std::initializer_list<DbValue> params,
                   const std::function<void(std::span<const std::string_view>)>& onRow) override;
  int64_t execute(std::string_view sql, std::initializer_list<DbValue> params = {}) override;
  void executeScript(std::string_view sql) override;
  bool transaction(const std::function<bool()>& work) override;
  void snapshot(const std::function<void()>& work) override;

 private:
  sqlite3_stmt* prepared(std::string_view sql);
  sqlite3_stmt* bound(std::string_view sql, const DbValue* params, std::size_t count);
  std::vector<DbRow> run(std::string_view sql, const DbValue* params, std::size_t count);
  [[noreturn]] void fail(std::string_view what);

  sqlite3* db_ = nullptr;
  std::map<std::string, sqlite3_stmt*, std::less<>> statements_;
  std::recursive_mutex mutex_;
  int depth_ = 0;
};

}  // namespace murra::cloud
