#include "core/json_text.h"

#include "http/http_types.h"

namespace murra::cloud {

void appendJsonString(std::string& out, std::string_view text) {
  // Most texts are plain ASCII that needs no escaping: copied at once. Anything else (quotes,
  // backslashes, control characters, UTF-8) is left to the Json type's own writer, so every
  // escape and every replaced byte stays exactly as before.
  bool plain = true;
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x80 || c == '"' || c == '\\') {
      plain = false;
      break;
    }
  }
  if (!plain) {
    out += Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
    return;
  }
  out += '"';
  out += text;
  out += '"';
}

}  // namespace murra::cloud
