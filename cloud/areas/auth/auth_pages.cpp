/*
 * Chooses the language of the account pages and wraps a caller's body in the full HTML document
 * with a DE/EN switch and response headers. pageLanguage ranks a valid form value over a valid
 * query "lang" over Accept-Language. The path-and-query overload of pageResponse forwards to the
 * LanguageSwitch overload with empty form fields, so it renders links.
 */
#include "areas/auth/auth_pages.h"

#include <cstdlib>

#include "core/text.h"
#include "http/cors.h"

namespace murra::cloud {

namespace {

// The preferred of German and English by the header's weights (first listed wins a tie);
// German when neither is listed.
std::string fromAcceptLanguage(const std::string& header) {
  // bestWeight starts at 0 and must be beaten, so a language listed with q=0 never wins: "en;q=0,
  // de;q=0.1" gives "de".
  std::string best = "de";
  double bestWeight = 0;
  std::size_t start = 0;
  // The <= lets an empty header run once with an empty item; empty items and trailing commas just
  // match neither language.
  while (start <= header.size()) {
    std::size_t end = header.find(',', start);
    if (end == std::string::npos) end = header.size();
    std::string item = header.substr(start, end - start);
    start = end + 1;
    std::size_t semicolon = item.find(';');
    std::string tag = toLower(trim(item.substr(0, semicolon)));
    double weight = 1;
    if (semicolon != std::string::npos) {
      std::string param = trim(item.substr(semicolon + 1));
      // Only a parameter starting with "q=" sets the weight. Text strtod cannot read gives 0, and
      // other parameters leave the weight at 1.
      if (param.rfind("q=", 0) == 0) weight = std::strtod(param.c_str() + 2, nullptr);
    }
    // The primary subtag of an already lower-cased tag: "EN-us" becomes "en".
    std::string primary = tag.substr(0, tag.find('-'));
    // Strict > keeps the earlier entry on equal weights: "de-AT, en-US;q=0.9" stays "de".
    if ((primary == "de" || primary == "en") && weight > bestWeight) {
      best = primary;
      bestWeight = weight;
    }
  }
  return best;
}

}  // namespace

std::string pageLanguage(const Request& request, const std::string& formLang) {
  // Any value other than "en" or "de" is ignored, so an unknown form or query language falls
  // through to the next source.
  if (formLang == "en" || formLang == "de") return formLang;
  auto it = request.query.find("lang");
  if (it != request.query.end() && (it->second == "en" || it->second == "de")) return it->second;
  return fromAcceptLanguage(request.header("accept-language"));
}

Response pageResponse(const std::string& lang, const std::string& title, const std::string& body,
                      const std::string& path, const std::string& switchQuery, int status) {
  return pageResponse(lang, title, body, LanguageSwitch{path, switchQuery, {}, {}}, status);
}

Response pageResponse(const std::string& lang, const std::string& title, const std::string& body,
                      const LanguageSwitch& languageSwitch, int status) {
  auto switchOption = [&](const std::string& option, const char* label) {
    bool current = option == lang;
    std::string cls = "class=\"m-seg__opt" + std::string(current ? " m-seg__opt--on" : "") + "\"";
    std::string tail =
        " lang=\"" + option + "\"" + (current ? " aria-current=\"page\"" : "") + ">" + label;
    // With a form id, each option becomes a submit button for that form that sends to=option.
    // formnovalidate keeps empty required fields from blocking the switch.
    if (!languageSwitch.formId.empty()) {
      return "<button type=\"submit\" " + cls + " form=\"" + htmlEscape(languageSwitch.formId) +
             "\" formaction=\"" + htmlEscape(languageSwitch.action) +
             "\" formmethod=\"post\" formnovalidate name=\"to\" value=\"" + option + "\"" + tail +
             "</button>";
    }
    const auto& query = languageSwitch.query;
    // The page query comes first, then lang: path "/auth/login", query "login=lg_1" and option
    // "de" give "/auth/login?login=lg_1&lang=de", escaped to &amp; in the attribute.
    std::string href =
        languageSwitch.path + "?" + (query.empty() ? "" : query + "&") + "lang=" + option;
    return "<a " + cls + " href=\"" + htmlEscape(href) + "\" hreflang=\"" + option + "\"" + tail +
           "</a>";
  };
  std::string html =
      "<!doctype html>\n<html lang=\"" + lang +
      "\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1, "
      "viewport-fit=cover\">\n"
      "<meta name=\"color-scheme\" content=\"light dark\">\n"
      "<meta name=\"theme-color\" content=\"#f6f2eb\" media=\"(prefers-color-scheme: light)\">\n"
      "<meta name=\"theme-color\" content=\"#0b0a09\" media=\"(prefers-color-scheme: dark)\">\n"
      "<title>" +
      htmlEscape(title) +
      " · Orvex</title>\n"
      "<link rel=\"icon\" type=\"image/svg+xml\" href=\"/auth/assets/icon.svg\">\n"
      "<link rel=\"stylesheet\" href=\"/auth/assets/account.css\">\n</head>\n<body>\n"
      // The header comes after the card in the document (the style places it on top): its
      // language buttons may belong to the step's form, and a form's default button, the one
      // Enter presses, is the first of its submit buttons in document order.
      "<div class=\"acct\">\n<main class=\"acct__card\">\n<h1>" +
      htmlEscape(title) + "</h1>\n" + body +
      "\n</main>\n<header>\n<span class=\"acct__brand\"><span class=\"acct__logo\" "
      "aria-hidden=\"true\"></span>Orvex</span>\n<nav class=\"acct__lang\" aria-label=\"" +
      Bilingual{"Sprache", "Language"}.in(lang) + "\"><div class=\"m-seg m-seg--sm\">" +
      switchOption("de", "DE") + switchOption("en", "EN") +
      "</div></nav>\n</header>\n</div>\n</body>\n</html>\n";
  Response r = htmlResponse(std::move(html), status);
  // The page may not be framed, sends no referrer and is not stored by caches.
  r.header("content-security-policy", contentSecurityPolicy() + "; frame-ancestors 'none'");
  r.header("x-frame-options", "DENY");
  r.header("referrer-policy", "no-referrer");
  r.header("cache-control", "no-store");
  r.header("x-content-type-options", "nosniff");
  return r;
}

}  // namespace murra::cloud
