#include "core/bootstrap_answer.h"

#include <gtest/gtest.h>

#include <string>

namespace murra::cloud {
namespace {

// Members first (sorted, as JSON objects dump them), then the lists in the order they were
// begun: forward lists in order, a reversed list oldest first, empty lists as [].
TEST(BootstrapAnswer, WritesMembersThenListsInOrder) {
  BootstrapAnswer answer;
  answer.fields["role"] = "owner";
  answer.fields["me"] = "p_1";
  answer.beginList("bots");
  answer.add(R"({"id":"b1"})");
  answer.add(R"({"id":"b2"})");
  answer.beginList("chats");
  answer.beginReversedList("messages");
  for (const char* item : {R"({"id":"m3"})", R"({"id":"m2"})", R"({"id":"m1"})"}) {
    answer.addBefore(item);
  }
  answer.addRawList("calls", {R"({"id":"c1"})"});
  EXPECT_EQ(answer.text(),
            R"({"me":"p_1","role":"owner","bots":[{"id":"b1"},{"id":"b2"}],"chats":[],)"
            R"("messages":[{"id":"m1"},{"id":"m2"},{"id":"m3"}],"calls":[{"id":"c1"}]})");
}

// Without members the first list follows the brace directly; a member named like a list
// gives way to the list; an empty reversed list is [].
TEST(BootstrapAnswer, FirstListWithoutMembersAndListsOverrideMembers) {
  BootstrapAnswer answer;
  answer.beginReversedList("messages");
  answer.beginList("bots");
  answer.add("1");
  EXPECT_EQ(answer.text(), R"({"messages":[],"bots":[1]})");

  BootstrapAnswer shadowed;
  shadowed.fields["bots"] = "member";
  shadowed.beginList("bots");
  EXPECT_EQ(shadowed.text(), R"({"bots":[]})");
}

// A reversed list that outgrows its first guess many times over keeps every item, in order,
// whatever sizes the items have (empty ones included).
TEST(BootstrapAnswer, ReversedListGrowsWithoutLosingItems) {
  BootstrapAnswer answer;
  answer.beginReversedList("messages", 3);
  std::string expected;
  for (int i = 2999; i >= 0; --i) {
    std::string item = i % 97 == 0 ? std::string() : std::string(i % 300, 'a' + i % 26);
    answer.addBefore(item);
    expected = item + (expected.empty() && i == 2999 ? "" : ",") + expected;
  }
  EXPECT_EQ(answer.text(), "{\"messages\":[" + expected + "]}");
  EXPECT_EQ(answer.openListBytes(), 0u);  // closed by text()
}

// The pieces are what the server writes; joined they are the text, and they stay valid
// while the answer lives.
TEST(BootstrapAnswer, PiecesJoinToTheText) {
  BootstrapAnswer answer;
  answer.fields["hubWrite"] = true;
  answer.beginList("bots");
  answer.add("{}");
  answer.beginReversedList("messages", 1);
  answer.addBefore("2");
  answer.addBefore("1");
  std::string joined;
  for (std::string_view piece : answer.pieces()) joined += piece;
  EXPECT_EQ(joined, R"({"hubWrite":true,"bots":[{}],"messages":[1,2]})");
  EXPECT_EQ(joined, answer.text());
}

}  // namespace
}  // namespace murra::cloud
