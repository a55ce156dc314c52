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

// Members written as text sit among the others in the order a Json object writes them
// (the head is then what one Json object with all of them would dump); one of the same name
// replaces a member, and a list of the same name replaces both.
TEST(BootstrapAnswer, RawMembersSortedAmongTheOthers) {
  BootstrapAnswer answer;
  answer.fields["role"] = "owner";
  answer.fields["me"] = "p_1";
  answer.fields["workspace"] = {{"id", "ws_1"}};
  answer.setRawField("people", R"([{"id":"p_1"}])");
  answer.setRawField("aaa", "1");
  answer.setRawField("zzz", "[]");
  answer.fields["me\\"] = "escaped key";
  answer.fields["shadowed"] = "member";
  answer.setRawField("shadowed", "true");
  answer.setRawField("bots", "[3]");
  answer.beginList("bots");
  answer.add("4");
  EXPECT_EQ(answer.text(),
            R"({"aaa":1,"me":"p_1","me\\":"escaped key","people":[{"id":"p_1"}],"role":"owner",)"
            R"("shadowed":true,"workspace":{"id":"ws_1"},"zzz":[],"bots":[4]})");

  BootstrapAnswer onlyRaw;
  onlyRaw.setRawField("people", "[]");
  onlyRaw.beginList("bots");
  EXPECT_EQ(onlyRaw.text(), R"({"people":[],"bots":[]})");
}

// Items that keep() turns away leave no trace (nor a comma), wherever they fall: first, last,
// between kept ones, and across the buffer's growth.
TEST(BootstrapAnswer, ItemsTurnedAwayLeaveNoTrace) {
  BootstrapAnswer answer;
  answer.beginReversedList("messages", 2);
  std::string expected;
  for (int i = 999; i >= 0; --i) {
    std::string item = std::to_string(i) + std::string(i % 40, 'x');
    bool keep = i % 3 != 0;
    answer.addBeforeIf(item, [&] { return keep; });
    if (keep) expected = expected.empty() ? item : item + "," + expected;
  }
  EXPECT_EQ(answer.text(), "{\"messages\":[" + expected + "]}");

  BootstrapAnswer none;
  none.beginReversedList("messages");
  none.addBeforeIf("1", [] { return false; });
  none.addBeforeIf("2", [] { return false; });
  EXPECT_EQ(none.text(), R"({"messages":[]})");
}

}  // namespace
}  // namespace murra::cloud
