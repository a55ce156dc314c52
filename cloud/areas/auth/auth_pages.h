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
// A whole page; `body` is HTML the caller built (every inserted value escaped).
// `switchQuery` is the page's query without lang, for the language switch link.
Response pageResponse(const std::string& lang, const std::string& title, const std::string& body,
                      const std::string& path, const std::string& switchQuery, int status = 200);

}  // namespace murra::cloud
