// The cloud's own HTML pages (sign-in, code, consent, registration, the Orvex stand-in):
// plain forms, no script at all, German by default and English on request.
#pragma once

#include <string>

#include "http/http_types.h"

namespace murra::cloud {

struct Bilingual {
  const char* de;
  const char* en;
  std::string in(const std::string& lang) const { return lang == "en" ? en : de; }
};

// "en" when the query says lang=en or, without that, the browser prefers English; else "de".
std::string pageLanguage(const Request& request, const std::string& formLang = {});
// A whole page; `body` is HTML the caller built (every inserted value escaped).
// `switchQuery` is the page's query without lang, for the language switch link.
Response pageResponse(const std::string& lang, const std::string& title, const std::string& body,
                      const std::string& path, const std::string& switchQuery, int status = 200);
// The page style sheet, served as /auth/style.css.
Response styleSheet();

}  // namespace murra::cloud
