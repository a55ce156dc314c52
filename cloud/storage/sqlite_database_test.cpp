/*
 * Runs gtest cases against a real SQLite file in a fresh temporary directory per test, covering
 * migrations, bound values, NULL versus empty text, transactions and snapshots.
 */
#include "storage/sqlite_database.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "storage/migrations.h"

namespace murra::cloud {

class SqliteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The directory name carries the process id and test name so concurrent runs do not share a
    // file; it is removed before and after each test.
    dir_ = std::filesystem::temp_directory_path() /
           ("murra-cloud-db-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string path() const { return (dir_ / "test.db").string(); }
  std::filesystem::path dir_;
};

TEST_F(SqliteTest, MigrationsRunOnceAndBoundValuesStayValues) {
  std::vector<Migration> steps = {
      {"t", 1, "CREATE TABLE items (id TEXT PRIMARY KEY, n INTEGER)"},
      {"t", 2, "ALTER TABLE items ADD COLUMN note TEXT"},
  };
  {
    // The inner scope closes the first connection, so the second one opens the file afresh.
    SqliteDatabase db(path());
    EXPECT_EQ(applyMigrations(db, steps), 2);
    // Text that would break a spliced statement is bound and must come back unchanged.
    db.execute("INSERT INTO items (id, n, note) VALUES (?, ?, ?)",
               {std::string("x'); DROP TABLE items; --"), int64_t{7}, nullptr});
  }
  SqliteDatabase db(path());
  // Both versions are already recorded, so the second run applies nothing.
  EXPECT_EQ(applyMigrations(db, steps), 0);
  auto row = db.queryOne("SELECT id, n, note FROM items", {});
  ASSERT_TRUE(row);
  EXPECT_EQ(row->text(0), "x'); DROP TABLE items; --");
  EXPECT_EQ(row->integer(1), 7);
  EXPECT_TRUE(row->isNull(2));
}

// Row readers tell a missing chat (NULL) from an empty id by the view's data.
TEST_F(SqliteTest, RowTextTellsNullFromEmptyText) {
  SqliteDatabase db(path());
  db.executeScript("CREATE TABLE t (n INTEGER, v TEXT); INSERT INTO t VALUES (1, NULL), (2, '');");
  std::vector<std::pair<bool, std::size_t>> seen;  // has data, length
  db.eachRowText("SELECT v FROM t ORDER BY n", {}, [&](std::span<const std::string_view> row) {
    seen.emplace_back(row[0].data() != nullptr, row[0].size());
  });
  EXPECT_EQ(seen, (std::vector<std::pair<bool, std::size_t>>{{false, 0}, {true, 0}}));
}

TEST_F(SqliteTest, TransactionsCommitOrRollBackAsAWhole) {
  SqliteDatabase db(path());
  db.executeScript("CREATE TABLE t (v INTEGER UNIQUE)");
  // Returning false rolls back the insert of 1.
  EXPECT_FALSE(db.transaction([&] {
    db.execute("INSERT INTO t VALUES (1)");
    return false;
  }));
  // The second insert of 2 breaks the UNIQUE constraint; the throw rolls back the first insert of
  // 2 as well.
  EXPECT_THROW(db.transaction([&] {
    db.execute("INSERT INTO t VALUES (2)");
    db.execute("INSERT INTO t VALUES (2)");
    return true;
  }),
               DbError);
  EXPECT_TRUE(db.transaction([&] {
    db.execute("INSERT INTO t VALUES (3)");
    return true;
  }));
  auto rows = db.query("SELECT v FROM t", {});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].integer(0), 3);
  EXPECT_EQ(db.queryOne("PRAGMA journal_mode", {})->text(0), "wal");
  EXPECT_EQ(db.queryOne("PRAGMA synchronous", {})->integer(0), 2);  // FULL
}

// A snapshot is one read transaction: a write inside joins it and is kept, a failure inside
// rolls it back and leaves no transaction open, and inside a transaction it simply joins.
TEST_F(SqliteTest, SnapshotsEndWhateverHappensInside) {
  SqliteDatabase db(path());
  db.executeScript("CREATE TABLE t (v INTEGER)");
  // A write inside a snapshot joins its transaction and is committed with it.
  db.snapshot([&] { db.execute("INSERT INTO t VALUES (1)"); });
  // The throw rolls back the insert of 2.
  EXPECT_THROW(db.snapshot([&] {
    db.execute("INSERT INTO t VALUES (2)");
    throw DbError("inside");
  }),
               DbError);
  EXPECT_TRUE(db.transaction([&] {
    // Inside the transaction the snapshot only joins it, so the insert of 3 is committed with the
    // outer transaction.
    db.snapshot([&] { db.execute("INSERT INTO t VALUES (3)"); });
    return true;
  }));
  // A later snapshot runs normally, which shows the earlier ones left no transaction open.
  db.snapshot([&] { EXPECT_EQ(db.query("SELECT v FROM t ORDER BY v", {}).size(), 2u); });
  auto rows = db.query("SELECT v FROM t ORDER BY v", {});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].integer(0), 1);
  EXPECT_EQ(rows[1].integer(0), 3);
}

}  // namespace murra::cloud
