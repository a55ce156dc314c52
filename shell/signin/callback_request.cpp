/*
 * Turns one HTTP request line into the sign-in payload and supplies the fixed answer bytes.
 * callbackPayload runs the chain: callbackTarget accepts a GET whose second white-space-separated
 * word has the path /callback, queryOf cuts out the query, and loginReturn asks param for code,
 * state and error. sequenceAt is the one UTF-8 decoder behind lossy decoding, validation and word
 * splitting, so all three agree on what a sequence is.
 */
#include "callback_request.h"

namespace murra::signin {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
// Measured after decoding and replacement, so 198 bytes plus one invalid byte, which becomes
// three, exceeds it.
constexpr std::size_t kMaxValueBytes = 200;

bool isContinuation(unsigned char byte) { return byte >= 0x80 && byte <= 0xBF; }

// Length of the well-formed UTF-8 sequence at `pos`, or the length of its maximal invalid
// prefix as a negative number (at least one byte is consumed). `code_point` receives the
// decoded value of a valid sequence.
int sequenceAt(std::string_view bytes, std::size_t pos, char32_t* codePoint) {
  const auto lead = static_cast<unsigned char>(bytes[pos]);
  if (lead < 0x80) {
    *codePoint = lead;
    return 1;
  }
  int length = 0;
  unsigned char secondLow = 0x80;
  unsigned char secondHigh = 0xBF;
  char32_t value = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    // E0 needs a second byte of at least A0 to exclude overlong forms; ED stops at 9F to exclude
    // the surrogates.
    if (lead == 0xE0) secondLow = 0xA0;
    if (lead == 0xED) secondHigh = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    // F0 needs at least 90 against overlong forms; F4 stops at 8F, capping the value at U+10FFFF.
    if (lead == 0xF0) secondLow = 0x90;
    if (lead == 0xF4) secondHigh = 0x8F;
  } else {
    // C0, C1, F5 to FF and lone continuation bytes consume exactly one byte as invalid.
    return -1;
  }
  for (int i = 1; i < length; ++i) {
    // A cut-off or broken sequence reports the i bytes seen as its invalid prefix: F0 9F 98 at the
    // end returns -3, giving one replacement, while ED A0 80 fails at i = 1, giving three.
    if (pos + i >= bytes.size()) return -i;
    const auto byte = static_cast<unsigned char>(bytes[pos + i]);
    const bool inRange = i == 1 ? (byte >= secondLow && byte <= secondHigh) : isContinuation(byte);
    if (!inRange) return -i;
    value = (value << 6) | (byte & 0x3F);
  }
  *codePoint = value;
  return length;
}

// Unicode White_Space, the separators of the request line's words.
bool isWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// '+' becomes a space and '%' with two hex digits becomes that byte; any other '%' is copied, so
// "%%41" yields "%A". The result may not be UTF-8.
std::string percentDecode(std::string_view value) {
  std::string bytes;
  bytes.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '+') {
      bytes.push_back(' ');
    } else if (c == '%' && i + 2 < value.size() && hexValue(value[i + 1]) >= 0 &&
               hexValue(value[i + 2]) >= 0) {
      bytes.push_back(static_cast<char>(hexValue(value[i + 1]) * 16 + hexValue(value[i + 2])));
      i += 2;
    } else {
      bytes.push_back(c);
    }
  }
  return bytes;
}

Json optionalText(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json(nullptr);
}

}  // namespace

// Valid sequences are copied byte for byte; each failure appends one replacement and skips the
// bytes sequenceAt reported.
std::string decodeUtf8Lossy(std::string_view bytes, bool* valid) {
  std::string text;
  text.reserve(bytes.size());
  bool clean = true;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    char32_t codePoint = 0;
    const int length = sequenceAt(bytes, pos, &codePoint);
    if (length > 0) {
      text.append(bytes.substr(pos, static_cast<std::size_t>(length)));
      pos += static_cast<std::size_t>(length);
    } else {
      text.append(kReplacement);
      pos += static_cast<std::size_t>(-length);
      clean = false;
    }
  }
  if (valid != nullptr) *valid = clean;
  return text;
}

bool isValidUtf8(std::string_view bytes) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    char32_t codePoint = 0;
    const int length = sequenceAt(bytes, pos, &codePoint);
    if (length < 0) return false;
    pos += static_cast<std::size_t>(length);
  }
  return true;
}

std::optional<std::string_view> callbackTarget(std::string_view line) {
  // The method must be "GET" plus one ASCII space, so "GET\t/callback" is refused although a tab
  // separates the later words.
  if (line.size() < 4 || line.substr(0, 4) != "GET ") return std::nullopt;
  // Walk the words by code point and keep the byte range of the second one.
  int wordIndex = -1;
  bool inWord = false;
  std::size_t wordStart = 0;
  std::size_t pos = 0;
  std::optional<std::string_view> target;
  // pos runs one past the end, where a virtual space closes the last word, as in "GET /callback".
  while (pos <= line.size()) {
    char32_t codePoint = ' ';
    int length = 1;
    if (pos < line.size()) {
      length = sequenceAt(line, pos, &codePoint);
      if (length < 0) return std::nullopt;  // the listener only passes valid UTF-8
    }
    const bool space = pos == line.size() || isWhiteSpace(codePoint);
    if (!space && !inWord) {
      inWord = true;
      wordStart = pos;
      ++wordIndex;
    } else if (space && inWord) {
      inWord = false;
      if (wordIndex == 1) {
        // Index 0 is GET, so index 1 is the target; the rest of the line is ignored.
        target = line.substr(wordStart, pos - wordStart);
        break;
      }
    }
    pos += static_cast<std::size_t>(length);
  }
  if (!target) return std::nullopt;
  // Only the part before the first '?' must equal /callback exactly; the query stays in the
  // result.
  const std::string_view path = target->substr(0, target->find('?'));
  if (path != "/callback") return std::nullopt;
  return target;
}

std::string_view queryOf(std::string_view target) {
  const std::size_t mark = target.find('?');
  return mark == std::string_view::npos ? std::string_view() : target.substr(mark + 1);
}

// Keys are compared raw and case-sensitively; a piece without '=' has an empty value. A value that
// decodes empty or too long is skipped and the search goes on, so "state=&state=L1" gives "L1".
std::optional<std::string> param(std::string_view query, std::string_view name) {
  std::size_t start = 0;
  // The <= lets an empty query or a trailing '&' yield one empty piece before start passes the
  // end.
  while (start <= query.size()) {
    std::size_t end = query.find('&', start);
    if (end == std::string_view::npos) end = query.size();
    const std::string_view piece = query.substr(start, end - start);
    const std::size_t equals = piece.find('=');
    const std::string_view key = piece.substr(0, equals);
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : piece.substr(equals + 1);
    if (key == name) {
      std::string text = decodeUtf8Lossy(percentDecode(value));
      if (!text.empty() && text.size() <= kMaxValueBytes) return text;
    }
    start = end + 1;
  }
  return std::nullopt;
}

Json loginReturn(std::string_view query) {
  Json payload = Json::object();
  payload["code"] = optionalText(param(query, "code"));
  payload["state"] = optionalText(param(query, "state"));
  payload["error"] = optionalText(param(query, "error"));
  return payload;
}

std::optional<Json> callbackPayload(std::string_view requestLine) {
  const std::optional<std::string_view> target = callbackTarget(requestLine);
  if (!target) return std::nullopt;
  Json payload = loginReturn(queryOf(*target));
  if (payload["state"].is_null()) return std::nullopt;
  return payload;
}

// Built once and returned by reference, so Content-Length and the written body measure the same
// string.
const std::string& callbackPage() {
  static const std::string page =
      "<!doctype html>\n"
      "<html lang=\"de\">\n"
      "<head>\n"
      "<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>Orvex Murra</title>\n"
      "<style>\n"
      "body{margin:0;min-height:100vh;display:grid;place-items:center;background:#0b0a09;"
      "color:#f3efe8;font:16px/1.5 system-ui,-apple-system,\"Segoe UI\",sans-serif}\n"
      "main{max-width:26rem;padding:2rem;text-align:center}\n"
      "h1{font-size:1.25rem;margin:0 0 .5rem}\n"
      "p{margin:0;color:#b8b0a4}\n"
      "p.en{margin-top:1rem}\n"
      "</style>\n"
      "</head>\n"
      "<body>\n"
      "<main>\n"
      "<h1>Zurück zur App</h1>\n"
      "<p>Du kannst dieses Fenster schließen. Orvex Murra macht weiter.</p>\n"
      "<p class=\"en\" lang=\"en\">You can close this window and return to Orvex Murra.</p>\n"
      "</main>\n"
      "</body>\n"
      "</html>\n";
  return page;
}

std::string successHeader() {
  const std::string& page = callbackPage();
  return "HTTP/1.1 200 OK\r\n"
         "Content-Type: text/html; charset=utf-8\r\n"
         "Content-Length: " +
         std::to_string(page.size()) +
         "\r\n"
         "Cache-Control: no-store\r\n"
         "Referrer-Policy: no-referrer\r\n"
         "Connection: close\r\n"
         "\r\n";
}

std::string_view refusalAnswer() {
  return "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

}  // namespace murra::signin
