/*
 * Tests how pageLanguage ranks its sources, that pageResponse escapes the title and builds link or
 * form-button switches, and that the compiled style sheet is served by exact name only.
 */
#include "areas/auth/auth_pages.h"

#include <gtest/gtest.h>

#include "areas/auth/account_assets.h"

namespace murra::cloud {
namespace {

// An empty argument leaves that header or query key absent rather than present and empty.
Request withAcceptLanguage(const std::string& header, const std::string& lang = {}) {
  Request r;
  if (!header.empty()) r.headers["accept-language"] = header;
  if (!lang.empty()) r.query["lang"] = lang;
  return r;
}

TEST(AuthPages, LanguageFromQueryFormOrTheBrowsersWeights) {
  struct Case {
    std::string acceptLanguage, queryLang, formLang, expected;
  };
  // Each row is accept-language, query lang, form lang and the expected result.
  // "fr-FR,en;q=0.8,de;q=0.5" shows weights deciding, and "de-DE" with query "fr" shows an invalid
  // query value falling through to the header.
  const Case cases[] = {
      {"", "", "", "de"},
      {"fr-FR,it;q=0.8", "", "", "de"},
      {"en-GB,en;q=0.9", "", "", "en"},
      {"fr-FR,en;q=0.8,de;q=0.5", "", "", "en"},
      {"fr-FR,de;q=0.8,en;q=0.5", "", "", "de"},
      {"de-AT, en-US;q=0.9", "", "", "de"},
      {"EN-us", "", "", "en"},
      {"en;q=0, de;q=0.1", "", "", "de"},
      {"en-GB", "de", "", "de"},
      {"de-DE", "en", "", "en"},
      {"de-DE", "fr", "", "de"},
      {"de-DE", "de", "en", "en"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pageLanguage(withAcceptLanguage(c.acceptLanguage, c.queryLang), c.formLang),
              c.expected)
        << c.acceptLanguage << " / " << c.queryLang << " / " << c.formLang;
  }
}

TEST(AuthPages, PageCarriesLanguageSwitchAndTheCompiledInStyleSheet) {
  // The title's angle brackets check that the heading is escaped.
  Response page = pageResponse("en", "Sign <in>", "<p>x</p>", "/auth/login", "login=lg_1");
  EXPECT_NE(page.body.find("<html lang=\"en\">"), std::string::npos);
  EXPECT_NE(page.body.find("<h1>Sign &lt;in&gt;</h1>"), std::string::npos);
  // The & between the page query and lang must come out as &amp; inside the href.
  EXPECT_NE(page.body.find("href=\"/auth/login?login=lg_1&amp;lang=de\""), std::string::npos);
  EXPECT_NE(page.body.find("aria-current=\"page\">EN</a>"), std::string::npos);
  EXPECT_NE(page.body.find("href=\"/auth/assets/account.css\""), std::string::npos);
  auto css = accountAssetResponse("account.css");
  ASSERT_TRUE(css.has_value());
  EXPECT_EQ(css->contentType, "text/css; charset=utf-8");
  // Built from the app's theme: its tokens, with the light set chosen by the system setting.
  EXPECT_NE(css->body.find("--primary-ink:"), std::string::npos);
  EXPECT_NE(css->body.find("prefers-color-scheme:light"), std::string::npos);
  EXPECT_EQ(css->body.find("data-theme=light"), std::string::npos);
  // Lookup is by exact name, so a relative path is not found.
  EXPECT_FALSE(accountAssetResponse("../account.css").has_value());
  EXPECT_FALSE(accountAssetResponse("missing.css").has_value());
}

TEST(AuthPages, AStepOfTheSignInSwitchesLanguageBySubmittingItsOwnForm) {
  // The action holds & and < to check that formaction is escaped like the href.
  Response page = pageResponse(
      "de", "Code", "<form id=\"signin-code\"></form>",
      LanguageSwitch{"/auth/login", "login=lg_1", "signin-code", "/auth/language?step=code&x=<y>"});
  EXPECT_NE(page.body.find("<button type=\"submit\" class=\"m-seg__opt\" form=\"signin-code\" "
                           "formaction=\"/auth/language?step=code&amp;x=&lt;y&gt;\" "
                           "formmethod=\"post\" formnovalidate name=\"to\" value=\"en\" "
                           "lang=\"en\">EN</button>"),
            std::string::npos)
      << page.body;
  // The current language's button carries aria-current; this page is German, so DE.
  EXPECT_NE(page.body.find("value=\"de\" lang=\"de\" aria-current=\"page\">DE</button>"),
            std::string::npos);
  // Enter in the step's fields presses the step's own button, the first of the form's submit
  // buttons in the document, never a language button.
  EXPECT_LT(page.body.find("</main>"), page.body.find("formaction="));
  // No link that would lose the step: the page's form is the only way to the other language.
  EXPECT_EQ(page.body.find("href=\"/auth/login"), std::string::npos);
}

}  // namespace
}  // namespace murra::cloud
