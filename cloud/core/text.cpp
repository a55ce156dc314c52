/*
 * Helpers that turn text into safe or encoded forms and back: HTML escaping, percent-encoding,
 * form parsing, trimming, UTC timestamps and display initials. utf8Length and looksLikeEmail use
 * the strict UTF-8 checks from strict_text, so malformed text gives -1 or false. The other helpers
 * work byte by byte and do not check the encoding.
 */
#include "core/text.h"

#include <cctype>
#include <ctime>

#include "core/strict_text.h"

namespace murra::cloud {

// Replaces the five characters that mean something in HTML text or in a quoted attribute. Every
// other byte, including each byte of a multi-byte UTF-8 character, is copied unchanged, so the
// input size is only a lower bound for the reserve.
std::string htmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

std::string urlEncode(std::string_view text) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::string out;
  // Iterating as unsigned char keeps c >> 4 and c & 15 within 0..15 for bytes above 0x7F, which a
  // signed char would make negative. A byte outside the unreserved set becomes three characters: a
  // space gives "%20", and each byte of a UTF-8 character is escaped on its own.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHexDigits[c >> 4]);
      out.push_back(kHexDigits[c & 15]);
    }
  }
  return out;
}

static int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A '+' becomes a space, so a literal plus must arrive as "%2B". For example "a%2Bb+c" decodes to
// "a+b c". Hex digits are accepted in either case.
std::string urlDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out.push_back(' ');
    } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
               hexValue(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Splits on '&' and skips empty pieces, so "a=1&&b=2" gives two keys. Only the first '=' separates
// key from value, so "k=a=b" gives "a=b", and a piece with no '=' maps its key to "". Key and
// value are split before decoding, so an encoded '&' or '=' inside them survives.
std::map<std::string, std::string> parseForm(std::string_view text) {
  std::map<std::string, std::string> out;
  while (!text.empty()) {
    std::size_t amp = text.find('&');
    std::string_view pair = text.substr(0, amp);
    // With no '&' left, the rest is the last pair and text becomes empty, which ends the loop.
    text = amp == std::string_view::npos ? std::string_view{} : text.substr(amp + 1);
    if (pair.empty()) continue;
    std::size_t eq = pair.find('=');
    if (eq == std::string_view::npos) {
      out[urlDecode(pair)] = "";
    } else {
      out[urlDecode(pair.substr(0, eq))] = urlDecode(pair.substr(eq + 1));
    }
  }
  return out;
}

std::string toLower(std::string_view text) {
  std::string out(text);
  // Each char is cast to unsigned char before the call, because std::tolower is undefined for
  // negative values other than EOF.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// NUL counts as blank: a name of NUL bytes is as empty as one of spaces.
static bool blank(char c) { return c == '\0' || std::isspace(static_cast<unsigned char>(c)); }

// The two indices close in from both ends. A string that is all blanks or NULs meets at start and
// yields "".
std::string trim(std::string_view text) {
  std::size_t start = 0;
  std::size_t end = text.size();
  while (start < end && blank(text[start])) ++start;
  while (end > start && blank(text[end - 1])) --end;
  return std::string(text.substr(start, end - start));
}

// Splits the value into whole seconds, which gmtime_r turns into UTC fields, and a millisecond
// remainder. For example 1500 gives "1970-01-01T00:00:01.500Z".
std::string isoTime(int64_t epochMs) {
  std::time_t seconds = static_cast<std::time_t>(epochMs / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                static_cast<int>(epochMs % 1000));
  return buffer;
}

// Appends the UTF-8 sequence that starts at text[i] (upper-cased when ASCII).
static std::size_t appendCodePoint(std::string_view text, std::size_t i, std::string& out) {
  unsigned char c = static_cast<unsigned char>(text[i]);
  // Reads the length from the lead byte's high bits: 110xxxxx means 2, 1110xxxx means 3 and
  // 11110xxx means 4. Any other byte, such as a stray continuation byte, and any sequence that
  // would run past the end count as a single byte.
  std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  if (i + len > text.size()) len = 1;
  if (len == 1) {
    out.push_back(static_cast<char>(std::toupper(c)));
  } else {
    out.append(text.substr(i, len));
  }
  return len;
}

// Words are separated by white space or '-'. The first character of each of the first two words is
// taken, and only ASCII is upper-cased. "Jean-Luc Picard" gives "JL", and a name of only blanks
// gives "?".
std::string initialsOf(std::string_view name) {
  std::string out;
  int taken = 0;
  bool atWordStart = true;
  for (std::size_t i = 0; i < name.size() && taken < 2;) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (std::isspace(c) || c == '-') {
      atWordStart = true;
      ++i;
      continue;
    }
    if (atWordStart) {
      i += appendCodePoint(name, i, out);
      ++taken;
      atWordStart = false;
    } else {
      ++i;
    }
  }
  return out.empty() ? "?" : out;
}

// Counts whole sequences, not bytes: "añ" is three bytes but two code points.
long utf8Length(std::string_view text) {
  long count = 0;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t len = utf8SequenceAt(text, i);
    if (len == 0) return -1;
    i += len;
    ++count;
  }
  return count;
}

bool looksLikeEmail(std::string_view text) {
  if (text.size() < 3 || text.size() > 254 || !validUtf8(text)) return false;
  std::size_t at = text.find('@');
  if (at == std::string_view::npos || at == 0 || text.find('@', at + 1) != std::string_view::npos)
    return false;
  std::string_view domain = text.substr(at + 1);
  std::size_t dot = domain.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 >= domain.size()) return false;
  for (unsigned char c : text) {
    if (std::isspace(c) || c < 0x20 || c == '<' || c == '>' || c == '"' || c == '/' || c == '\\')
      return false;
  }
  return true;
}

}  // namespace murra::cloud
