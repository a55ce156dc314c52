// The cloud's own HTML pages (sign-in, code, consent, registration, the Orvex stand-in):
// plain forms, no script at all, in the app's look (style sheet from account_assets.h), in the
// language the app asks for (lang=…) or else the browser's.
#pragma once

#include <string>

#include "http/http_types.h"

namespace murra::cloud {

struct Bilingual {
  const char* de;
  const char* en;
  std::string in(const std::string& lang) const { return lang == "en" ? en : de; }
};

// The form's or the query's lang ("de" or "en"); without one, whichever of the two the
// browser's Accept-Language weighs higher; "de" when it names neither.
std::string pageLanguage(const Request& request, const std::string& formLang = {});
// How a page offers the other language. By default as links to `path?query&lang=…`. A step
// of the sign-in shown in answer to a form (the code, the consent question) cannot be reached
// by a link without losing what its form carries; with `formId` set, the switch is a pair of
// buttons that submit that form to `action` with the chosen language as `to`.
struct LanguageSwitch {
  std::string path, query;
  std::string formId, action;
};

// A whole page; `body` is HTML the caller built (every inserted value escaped).
Response pageResponse(const std::string& lang, const std::string& title, const std::string& body,
                      const LanguageSwitch& languageSwitch, int status = 200);
// The same with the link switch; `switchQuery` is the page's query without lang.
Response pageResponse(const std::string& lang, const std::string& title, const std::string& body,
                      const std::string& path, const std::string& switchQuery, int status = 200);

}  // namespace murra::cloud
