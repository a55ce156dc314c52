// The storage interface every area uses. Narrow on purpose: parameterised SQL in, rows out,
// and transactions. Values are always bound, never spliced into the statement text, so outside
// input cannot change what a statement does. SQLite implements it today; a server database
// speaking the same plain SQL could replace it.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace murra::cloud {

using DbValue = std::variant<std::nullptr_t, int64_t, double, std::string>;

struct DbRow {
  std::vector<DbValue> cells;

  bool isNull(std::size_t i) const { return std::holds_alternative<std::nullptr_t>(cells.at(i)); }
  std::string text(std::size_t i) const;
  int64_t integer(std::size_t i) const;
  double real(std::size_t i) const;
  std::optional<std::string> optText(std::size_t i) const;
};

// Raised only for faults of the store itself (disk full, corrupt file, a wrong statement);
// the HTTP boundary turns it into a 500 answer and the cloud keeps running.
class DbError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Database {
 public:
  virtual ~Database() = default;
  virtual std::vector<DbRow> query(std::string_view sql, std::initializer_list<DbValue> params) = 0;
  virtual std::vector<DbRow> query(std::string_view sql, const std::vector<DbValue>& params) = 0;
  // Calls `onRow` with every row's columns as text (NULL as empty), without copying them; the
  // views are valid only during the call. For large reads that are passed on as they are.
  virtual void eachRowText(std::string_view sql, std::initializer_list<DbValue> params,
                           const std::function<void(std::span<const std::string_view>)>& onRow) = 0;
  // Runs a statement; answers the number of rows changed.
  virtual int64_t execute(std::string_view sql, std::initializer_list<DbValue> params = {}) = 0;
  // Runs several statements without parameters (schema migrations only).
  virtual void executeScript(std::string_view sql) = 0;
  // Runs `work` in one transaction: committed (and on disk) when it returns true, rolled back
  // when it returns false or throws. Nested calls join the outer transaction.
  virtual bool transaction(const std::function<bool()>& work) = 0;
  // Runs `work` as one read transaction: every read in it sees the same state of the store,
  // and the store starts its read once instead of once per statement. Other threads' calls
  // wait until it returns; inside a transaction it simply joins it.
  virtual void snapshot(const std::function<void()>& work) = 0;

  std::optional<DbRow> queryOne(std::string_view sql, std::initializer_list<DbValue> params) {
    auto rows = query(sql, params);
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
  }
};

}  // namespace murra::cloud
