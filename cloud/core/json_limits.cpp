/*
 * Guards JSON parsing with a cheap scan first. The size is checked, then one pass tracks bracket
 * depth and rejects bad UTF-8 or unpaired surrogate escapes. Only text that passes reaches
 * nlohmann's parser, which runs without exceptions.
 */
#include "core/json_limits.h"

#include "core/strict_text.h"

namespace murra::cloud {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of a "\uXXXX" escape starting at text[i] (the backslash); -1 when malformed.
long escapedUnit(std::string_view text, std::size_t i) {
  if (i + 6 > text.size() || text[i] != '\\' || text[i + 1] != 'u') return -1;
  long unit = 0;
  for (std::size_t k = 2; k < 6; ++k) {
    int d = hexDigit(text[i + k]);
    if (d < 0) return -1;
    unit = unit * 16 + d;
  }
  return unit;
}

// One pass over the text: nesting depth outside strings, UTF-8 and surrogate escapes inside
// them. Malformed JSON is left to the parser.
JsonFault scan(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // Bytes of 0x80 and above are checked as UTF-8 inside and outside strings alike, before any
    // string state applies.
    if (c >= 0x80) {
      std::size_t len = utf8SequenceAt(text, i);
      if (len == 0) return JsonFault::invalidText;
      i += len;
      continue;
    }
    if (inString) {
      if (c == '"') {
        inString = false;
      } else if (c == '\\' && i + 1 < text.size()) {
        if (text[i + 1] == 'u') {
          long unit = escapedUnit(text, i);
          if (unit >= 0xDC00 && unit <= 0xDFFF) return JsonFault::invalidText;
          if (unit >= 0xD800 && unit <= 0xDBFF) {
            long next = escapedUnit(text, i + 6);
            // A high surrogate counts only when a low one follows at once. A malformed or missing
            // next escape yields -1, which fails as well.
            if (next < 0xDC00 || next > 0xDFFF) return JsonFault::invalidText;
            i += 12;
            continue;
          }
          i += unit < 0 ? 2 : 6;
          continue;
        }
        i += 2;
        continue;
      }
      ++i;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return JsonFault::tooDeep;
    } else if (c == ']' || c == '}') {
      // Unbalanced closers can take depth below zero; the scan goes on, and the parser refuses
      // such text.
      --depth;
    }
    ++i;
  }
  return JsonFault::none;
}

}  // namespace

LimitedJson parseLimitedJson(std::string_view text, JsonLimits limits) {
  LimitedJson out;
  // The value starts discarded, so every early return carries a discarded value alongside its
  // fault.
  out.value = nlohmann::json(nlohmann::json::value_t::discarded);
  if (text.size() > limits.maxBytes) {
    out.fault = JsonFault::tooLarge;
    return out;
  }
  out.fault = scan(text, limits.maxDepth);
  if (out.fault != JsonFault::none) return out;
  out.value = nlohmann::json::parse(text, nullptr, false);
  if (out.value.is_discarded()) out.fault = JsonFault::invalidJson;
  return out;
}

std::string dumpJson(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace murra::cloud
