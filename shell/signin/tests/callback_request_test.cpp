/*
 * Exercises the request functions directly on strings, without sockets: which lines count as the
 * callback, how parameters decode and are bounded, how invalid UTF-8 is replaced, the payload's
 * shape and the fixed answers. Each table-driven test streams the failing input into its message.
 */
#include "callback_request.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace murra::signin {
namespace {

struct LineCase {
  const char* line;
  bool accepted;
};

TEST(CallbackRequest, AcceptsOnlyGetOfTheCallbackPath) {
  // The refused lines each break one rule: the method must be "GET" followed by a literal space
  // (so a tab after GET fails), the path before '?' must equal /callback exactly (no trailing
  // slash, no suffix, no absolute form), and a line needs a second word at all.
  const LineCase cases[] = {
      {"GET /callback?code=C&state=S HTTP/1.1\r\n", true},
      {"GET /callback HTTP/1.1\r\n", true},
      {"GET /callback", true},
      {"GET /callback?", true},
      {"GET   /callback\tHTTP/1.1", true},           // runs of white space
      {"GET /callback\xC2\xA0HTTP/1.1", true},       // no-break space separates words
      {"GET \xE3\x80\x80/callback HTTP/1.1", true},  // ideographic space before the target
      {"GET /favicon.ico HTTP/1.1\r\n", false},
      {"POST /callback HTTP/1.1\r\n", false},
      {"get /callback HTTP/1.1\r\n", false},
      {"GET /callback/ HTTP/1.1\r\n", false},
      {"GET /callbacks HTTP/1.1\r\n", false},
      {"GET\t/callback HTTP/1.1\r\n", false},
      {"GET ", false},
      {"GET", false},
      {"", false},
      {"GET http://127.0.0.1/callback HTTP/1.1", false},
  };
  for (const LineCase& c : cases) {
    EXPECT_EQ(callbackTarget(c.line).has_value(), c.accepted) << c.line;
  }
}

TEST(CallbackRequest, TargetKeepsItsQuery) {
  // Only the first '?' splits path from query, so the second one stays inside the code value.
  const auto target = callbackTarget("GET /callback?code=a?b&state=s HTTP/1.1\r\n");
  ASSERT_TRUE(target);
  EXPECT_EQ(*target, "/callback?code=a?b&state=s");
  EXPECT_EQ(queryOf(*target), "code=a?b&state=s");
  EXPECT_EQ(queryOf("/callback"), "");
}

struct ParamCase {
  const char* query;
  std::optional<std::string> state;
};

TEST(CallbackRequest, DecodesParameters) {
  const std::string twoHundred(200, 'x');
  // An empty first state is skipped for the next one; a '%' without two hex digits after it is
  // kept literally, so "%%41" keeps the first '%' and decodes %41; hex digits may be either case;
  // a lone %ff or a truncated %e2%82 becomes one replacement; the empty piece from "&&" is passed
  // over.
  const ParamCase cases[] = {
      {"state=&state=L1", "L1"},
      {"state=a%2Bb+c", "a+b c"},
      {"state=100%", "100%"},
      {"state=%zz", "%zz"},
      {"state=%4", "%4"},
      {"state=%%41", "%A"},
      {"state=%e2%82%ac", "\xE2\x82\xAC"},
      {"state=%E2%82%AC", "\xE2\x82\xAC"},
      {"State=L1", std::nullopt},
      {"state", std::nullopt},
      {"state=", std::nullopt},
      {"code=1", std::nullopt},
      {"state=a=b", "a=b"},
      {"st%61te=x", std::nullopt},  // keys are not decoded
      {"state=%ff", "\xEF\xBF\xBD"},
      {"state=%e2%82", "\xEF\xBF\xBD"},
      {"x=1&&state=two", "two"},
      {"", std::nullopt},
  };
  for (const ParamCase& c : cases) {
    EXPECT_EQ(param(c.query, "state"), c.state) << c.query;
  }
}

TEST(CallbackRequest, AcceptsValuesOfOneToTwoHundredBytes) {
  const std::string exactly(200, 'c');
  const std::string over(201, 'c');
  // Exactly kMaxValueBytes is kept; one more byte drops the piece.
  EXPECT_EQ(param("code=" + exactly, "code"), exactly);
  EXPECT_EQ(param("code=" + over, "code"), std::nullopt);
  // An over-long first piece is skipped, not fatal, so the later code=ok wins.
  EXPECT_EQ(param("code=" + over + "&code=ok", "code"), "ok");
  // 67 euro signs are 201 bytes once decoded, though only 67 characters.
  std::string euros;
  for (int i = 0; i < 67; ++i) euros += "%e2%82%ac";
  EXPECT_EQ(param("code=" + euros, "code"), std::nullopt);
  // A replacement character counts with its three bytes.
  const std::string near(198, 'c');
  // 198 bytes plus the three-byte replacement make 201 and are refused; with 197 the total is
  // exactly 200 and accepted.
  EXPECT_EQ(param("code=" + near + "%ff", "code"), std::nullopt);
  EXPECT_EQ(param("code=" + std::string(197, 'c') + "%ff", "code"),
            std::string(197, 'c') + "\xEF\xBF\xBD");
}

TEST(CallbackRequest, ReplacesEachInvalidSubpart) {
  bool valid = true;
  // ED may only be followed by 80 to 9F, so A0 fails at the second byte, and A0 and 80 then fail
  // alone: three replacements for three bytes.
  EXPECT_EQ(decodeUtf8Lossy("a\xED\xA0\x80z", &valid), "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDz");
  EXPECT_FALSE(valid);
  // A four-byte sequence cut short counts as one invalid subpart, so one replacement.
  EXPECT_EQ(decodeUtf8Lossy("\xF0\x9F\x98", &valid), "\xEF\xBF\xBD");
  // C0 is never a lead and AF is a lone continuation, so each is replaced separately.
  EXPECT_EQ(decodeUtf8Lossy("\xC0\xAF", &valid), "\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(decodeUtf8Lossy("\xF0\x9F\x98\x80", &valid), "\xF0\x9F\x98\x80");
  EXPECT_TRUE(valid);
  EXPECT_TRUE(isValidUtf8("GET /callback\xC2\xA0 HTTP/1.1\r\n"));
  EXPECT_FALSE(isValidUtf8("GET /callback?\xFF HTTP/1.1\r\n"));
  EXPECT_FALSE(isValidUtf8("\xF4\x90\x80\x80"));  // beyond U+10FFFF
}

TEST(CallbackRequest, PayloadHasAllThreeMembersInOrder) {
  EXPECT_EQ(loginReturn("error=denied&state=L1").dump(),
            R"({"code":null,"state":"L1","error":"denied"})");
  // An empty query still yields all three members, each null.
  EXPECT_EQ(loginReturn("").dump(), R"({"code":null,"state":null,"error":null})");
  EXPECT_EQ(loginReturn("code=c%20d&state=s").dump(), R"({"code":"c d","state":"s","error":null})");
}

// Only a callback that carries a state ends the sign-in; the payload keeps its three members.
TEST(CallbackRequest, OnlyACallbackWithAStateIsTaken) {
  const struct {
    const char* line;
    const char* payload;  // nullptr: refused
  } cases[] = {
      {"GET /callback?code=C&state=S HTTP/1.1\r\n", R"({"code":"C","state":"S","error":null})"},
      {"GET /callback?error=denied&state=L1 HTTP/1.1\r\n",
       R"({"code":null,"state":"L1","error":"denied"})"},
      {"GET /callback?state=S", R"({"code":null,"state":"S","error":null})"},
      {"GET /callback?state=&state=S HTTP/1.1\r\n", R"({"code":null,"state":"S","error":null})"},
      {"GET /callback HTTP/1.1\r\n", nullptr},
      {"GET /callback?code=C HTTP/1.1\r\n", nullptr},
      {"GET /callback?error=denied HTTP/1.1\r\n", nullptr},
      {"GET /callback?state= HTTP/1.1\r\n", nullptr},
      {"GET /callback?State=S HTTP/1.1\r\n", nullptr},
      {"GET /favicon.ico?state=S HTTP/1.1\r\n", nullptr},
      {"POST /callback?state=S HTTP/1.1\r\n", nullptr},
  };
  for (const auto& c : cases) {
    const std::optional<Json> payload = callbackPayload(c.line);
    if (c.payload == nullptr) {
      EXPECT_FALSE(payload) << c.line;
    } else {
      ASSERT_TRUE(payload) << c.line;
      EXPECT_EQ(payload->dump(), c.payload) << c.line;
    }
  }
}

// The expected Content-Length is derived from the page itself, so editing the page text does not
// break this check.
TEST(CallbackRequest, AnswersAreFixed) {
  const std::string header = successHeader();
  EXPECT_EQ(header,
            "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                std::to_string(callbackPage().size()) +
                "\r\nCache-Control: no-store\r\nReferrer-Policy: no-referrer\r\nConnection: "
                "close\r\n\r\n");
  EXPECT_EQ(refusalAnswer(),
            "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  const std::string& page = callbackPage();
  for (const char* text :
       {"<html lang=\"de\">", "<meta charset=\"utf-8\">", "<title>Orvex Murra</title>",
        "Zurück zur App", "Du kannst dieses Fenster schließen. Orvex Murra macht weiter.",
        "lang=\"en\">You can close this window and return to Orvex Murra.", "#0b0a09", "#f3efe8",
        "#b8b0a4", "max-width:26rem"}) {
    EXPECT_NE(page.find(text), std::string::npos) << text;
  }
  // The callback page carries no script.
  EXPECT_EQ(page.find("<script"), std::string::npos);
}

}  // namespace
}  // namespace murra::signin
