/*
 * Checks the crypto helpers against a known hash vector and the shapes of random values, and
 * checks the text helpers against sample inputs.
 */
#include "core/crypto.h"

#include <gtest/gtest.h>

#include "core/text.h"

namespace murra::cloud {

TEST(Crypto, ChallengeIsBase64UrlSha256OfTheSecretText) {
  ASSERT_TRUE(initCrypto());
  // RFC 7636 appendix B: the verifier and its S256 challenge.
  EXPECT_EQ(base64Url(sha256("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

TEST(Crypto, RandomValuesHaveTheirFormAndDiffer) {
  ASSERT_TRUE(initCrypto());
  std::string a = randomId("p_");
  std::string b = randomId("p_");
  // 22 characters are the two-character prefix plus 20 drawn ones.
  EXPECT_EQ(a.size(), 22u);
  EXPECT_NE(a, b);
  // 32 bytes are 256 bits, which need 43 base64 characters without padding.
  EXPECT_EQ(randomToken(32).size(), 43u);
  for (char c : randomFrom("AB", 50)) EXPECT_TRUE(c == 'A' || c == 'B');
}

TEST(Text, FormsInitialsAndLengths) {
  auto form = parseForm("a=1&email=x%40y.de&name=Ada+L&broken=%zz");
  EXPECT_EQ(form["email"], "x@y.de");
  EXPECT_EQ(form["name"], "Ada L");
  // A malformed percent escape is kept as it stands rather than dropped.
  EXPECT_EQ(form["broken"], "%zz");
  EXPECT_EQ(initialsOf("ada lovelace"), "AL");
  EXPECT_EQ(initialsOf("Émile Zola Jr"), "ÉZ");
  // Blank names fall back to a question mark, and the -1 below marks bytes that are not UTF-8.
  EXPECT_EQ(initialsOf("  "), "?");
  EXPECT_EQ(utf8Length("Grüße"), 5);
  EXPECT_EQ(utf8Length("\xff"), -1);
  EXPECT_EQ(isoTime(0), "1970-01-01T00:00:00.000Z");
  EXPECT_EQ(htmlEscape("<a href=\"x\">&'"), "&lt;a href=&quot;x&quot;&gt;&amp;&#39;");
  EXPECT_TRUE(looksLikeEmail("a@b.de"));
  EXPECT_FALSE(looksLikeEmail("a@b"));
  EXPECT_FALSE(looksLikeEmail("a b@c.de"));
}

}  // namespace murra::cloud
