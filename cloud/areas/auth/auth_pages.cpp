#include "areas/auth/auth_pages.h"

#include "core/text.h"
#include "http/cors.h"

namespace murra::cloud {

std::string pageLanguage(const Request& request, const std::string& formLang) {
  if (formLang == "en" || formLang == "de") return formLang;
  auto it = request.query.find("lang");
  if (it != request.query.end() && (it->second == "en" || it->second == "de")) return it->second;
  std::string accept = toLower(request.header("accept-language"));
  return accept.rfind("en", 0) == 0 ? "en" : "de";
}

Response pageResponse(const std::string& lang, const std::string& title, const std::string& body,
                      const std::string& path, const std::string& switchQuery, int status) {
  std::string other = lang == "en" ? "de" : "en";
  std::string switchHref =
      path + "?" + (switchQuery.empty() ? "" : switchQuery + "&") + "lang=" + other;
  std::string html =
      "<!doctype html>\n<html lang=\"" + lang +
      "\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta name=\"color-scheme\" content=\"dark light\">\n"
      "<title>" +
      htmlEscape(title) +
      " · Orvex</title>\n<link rel=\"stylesheet\" href=\"/auth/style.css\">\n</head>\n<body>\n"
      "<main>\n<nav><span class=\"brand\">Orvex</span><a class=\"lang\" href=\"" +
      htmlEscape(switchHref) + "\" hreflang=\"" + other + "\" lang=\"" + other + "\">" +
      (other == "en" ? "English" : "Deutsch") + "</a></nav>\n<h1>" + htmlEscape(title) + "</h1>\n" +
      body + "\n</main>\n</body>\n</html>\n";
  Response r = htmlResponse(std::move(html), status);
  r.header("content-security-policy", contentSecurityPolicy() + "; frame-ancestors 'none'");
  r.header("x-frame-options", "DENY");
  r.header("referrer-policy", "no-referrer");
  r.header("cache-control", "no-store");
  r.header("x-content-type-options", "nosniff");
  return r;
}

Response styleSheet() {
  Response r;
  r.contentType = "text/css; charset=utf-8";
  r.header("cache-control", "no-cache");
  r.body = R"CSS(:root { color-scheme: light dark; --bg: #f6f2eb; --fg: #1d1b18; --muted: #6b655c;
  --card: #fffdf9; --line: #d9d2c6; --accent: #3b5bdb; --accent-fg: #fff; --danger: #b42318; }
@media (prefers-color-scheme: dark) { :root { --bg: #0b0a09; --fg: #f2eee8; --muted: #a39c91;
  --card: #171513; --line: #34302b; --accent: #7c9bff; --accent-fg: #0b0a09; --danger: #ff8a80; } }
* { box-sizing: border-box; }
body { margin: 0; background: var(--bg); color: var(--fg);
  font: 16px/1.5 system-ui, -apple-system, "Segoe UI", sans-serif; }
main { max-width: 440px; margin: 8vh auto; padding: 28px; background: var(--card);
  border: 1px solid var(--line); border-radius: 16px; }
nav { display: flex; justify-content: space-between; align-items: center; margin-bottom: 12px; }
.brand { font-weight: 700; letter-spacing: .02em; }
a { color: var(--accent); }
h1 { font-size: 1.4rem; margin: 0 0 12px; }
p { margin: 0 0 14px; }
.muted { color: var(--muted); font-size: .92rem; }
.error { color: var(--danger); font-weight: 600; }
label { display: block; font-weight: 600; margin: 12px 0 6px; }
input[type=email], input[type=text] { width: 100%; padding: 10px 12px; font: inherit;
  border: 1px solid var(--line); border-radius: 10px; background: transparent; color: inherit; }
button { font: inherit; padding: 10px 16px; border-radius: 10px; border: 1px solid var(--accent);
  background: var(--accent); color: var(--accent-fg); cursor: pointer; margin-top: 14px; }
button.secondary { background: transparent; color: var(--fg); border-color: var(--line); }
.row { display: flex; gap: 10px; flex-wrap: wrap; }
fieldset.access { border: 1px solid var(--line); border-radius: 10px; padding: 4px 14px 12px; }
fieldset.access label { font-weight: 400; display: flex; gap: 8px; align-items: center; }
:focus-visible { outline: 3px solid var(--accent); outline-offset: 2px; }
code { font-family: ui-monospace, monospace; word-break: break-all; }
)CSS";
  return r;
}

}  // namespace murra::cloud
