// Small text helpers shared by every area: escaping, URL forms, timestamps, names.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace murra::cloud {

std::string htmlEscape(std::string_view text);
std::string urlEncode(std::string_view text);
// Decodes %XX and '+' (form encoding); invalid escapes are kept as they stand.
std::string urlDecode(std::string_view text);
// Parses "a=1&b=2" (query strings and form bodies). Later duplicates win.
std::map<std::string, std::string> parseForm(std::string_view text);
std::string toLower(std::string_view text);
// Without leading and trailing white space and NUL bytes.
std::string trim(std::string_view text);
// Milliseconds since the epoch as "2026-01-31T12:00:00.000Z".
std::string isoTime(int64_t epochMs);
// Up to two upper-case initials from a display name ("Ada Lovelace" -> "AL").
std::string initialsOf(std::string_view name);
// Number of Unicode code points in UTF-8 text; -1 when the text is not strict UTF-8 (see
// strict_text.h).
long utf8Length(std::string_view text);
// A plausible e-mail address: one '@', something before it, a dot after it, no blanks.
bool looksLikeEmail(std::string_view text);

}  // namespace murra::cloud
