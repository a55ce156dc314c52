/*
 * Tests the script text the shell injects into the page. It covers placeholder filling in
 * bridgeScript, escaping of event names in eventDeliveryScript and the reply envelope's JSON.
 */
#include "platform/bridge_script.h"

#include <gtest/gtest.h>

namespace murra {
namespace {

TEST(BridgeScript, FillsEveryPlaceholderWithJsonText) {
  // The token holds both quote kinds. It must come out as a JSON string literal with only the
  // double quote escaped.
  const std::string script = bridgeScript("murra", "t\"ok'en", false);
  EXPECT_EQ(script.find("@CHANNEL@"), std::string::npos);
  EXPECT_EQ(script.find("@TOKEN@"), std::string::npos);
  EXPECT_EQ(script.find("@LINKS@"), std::string::npos);
  EXPECT_EQ(script.find("@SERVICE@"), std::string::npos);
  EXPECT_NE(bridgeScript("murra", "x", true, "http://127.0.0.1:41234")
                .find(R"(serviceUrl: "http://127.0.0.1:41234")"),
            std::string::npos);
  EXPECT_NE(script.find(R"(handlers["murra"])"), std::string::npos);
  EXPECT_NE(script.find(R"(const token = "t\"ok'en";)"), std::string::npos);
  EXPECT_NE(script.find("if (false) window.addEventListener('click'"), std::string::npos);
  EXPECT_NE(bridgeScript("murra", "x", true).find("if (true) window.addEventListener('click'"),
            std::string::npos);
}

TEST(BridgeScript, EventNamesArriveAsStringLiterals) {
  // The event name's quote is escaped, so the injected text stays inside the string literal. The
  // payload is inserted as given.
  EXPECT_EQ(
      eventDeliveryScript("murra://login\");alert(1);//", R"({"code":null})"),
      R"(window.__MURRA__ && window.__MURRA__.__deliver("murra://login\");alert(1);//", {"code":null});)");
}

TEST(BridgeScript, ReplyEnvelope) {
  EXPECT_EQ(replyEnvelope(false, R"({"code":"no_installer","detail":""})"),
            R"({"ok":false,"value":{"code":"no_installer","detail":""}})");
  EXPECT_EQ(replyEnvelope(true, "null"), R"({"ok":true,"value":null})");
}

}  // namespace
}  // namespace murra
