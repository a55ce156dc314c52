/*
 * Checks, repairs and cuts UTF-8 text, and does small ASCII string chores. validSequenceLength is
 * the one decoder: isValidUtf8 fails at the first position where it returns 0, and utf8Lossy emits
 * U+FFFD for that byte and moves on by one byte.
 */
#include "text.h"

#include <cstdint>

namespace murra::runner {

namespace {
// Length of the valid UTF-8 sequence starting at `index`, or 0 when none starts there.
std::size_t validSequenceLength(std::string_view bytes, std::size_t index) {
  const auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(bytes[at]); };
  const std::uint8_t lead = byte(index);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
  // C0, C1, F5 and above, and continuation bytes 80 to BF met as leads all fall to the else
  // branch.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // Narrowing the second byte's range rejects overlong forms after E0 and F0 and values above
    // U+10FFFF after F4.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the input is invalid, as with a lone C3 as the last byte.
  if (index + length > bytes.size()) return 0;
  const std::uint8_t second = byte(index + 1);
  if (second < low || second > high) return 0;
  for (std::size_t at = index + 2; at < index + length; ++at) {
    if ((byte(at) & 0xC0) != 0x80) return 0;
  }
  return length;
}
}  // namespace

bool isValidUtf8(std::string_view bytes) {
  std::size_t index = 0;
  while (index < bytes.size()) {
    const std::size_t length = validSequenceLength(bytes, index);
    if (length == 0) return false;
    index += length;
  }
  return true;
}

std::string utf8Lossy(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  std::size_t index = 0;
  while (index < bytes.size()) {
    const std::size_t length = validSequenceLength(bytes, index);
    if (length == 0) {
      // Moving on by one byte gives each byte of a bad run its own replacement: for ED A0 80, ED
      // fails its second-byte check, then A0 and 80 fail as leads, which gives three.
      text += "\xEF\xBF\xBD";
      ++index;
    } else {
      text.append(bytes.substr(index, length));
      index += length;
    }
  }
  return text;
}

std::string cutChars(std::string_view text, std::size_t count) {
  std::size_t index = 0;
  std::size_t seen = 0;
  while (index < text.size() && seen < count) {
    // cutChars assumes valid input: one lead byte plus the continuation bytes after it make one
    // character, so 1,000 'x' with count 400 stops at index 400.
    ++index;
    while (index < text.size() && (static_cast<std::uint8_t>(text[index]) & 0xC0) == 0x80) {
      ++index;
    }
    ++seen;
  }
  return std::string(text.substr(0, index));
}

std::string_view trim(std::string_view text) {
  constexpr std::string_view white = " \t\n\r\f\v";
  const auto first = text.find_first_not_of(white);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(white);
  return text.substr(first, last - first + 1);
}

std::string toLowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

std::string replaceAll(std::string_view text, std::string_view needle,
                       std::string_view replacement) {
  if (needle.empty()) return std::string(text);
  std::string result;
  std::size_t from = 0;
  while (true) {
    const auto found = text.find(needle, from);
    if (found == std::string_view::npos) break;
    result.append(text.substr(from, found - from));
    result.append(replacement);
    from = found + needle.size();
  }
  result.append(text.substr(from));
  return result;
}

}  // namespace murra::runner
