// Strict UTF-8 for every text the cloud accepts: what passes here can always be written back
// out as JSON.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace murra::cloud {

// True for well-formed UTF-8: no stray or missing continuation bytes, no overlong forms, no
// encoded surrogates (U+D800..U+DFFF), nothing above U+10FFFF.
bool validUtf8(std::string_view text);
// Length of the well-formed sequence at text[i], 0 when none starts there.
std::size_t utf8SequenceAt(std::string_view text, std::size_t i);
// The longest prefix of at most `maxBytes` bytes that does not split a character.
std::string cutUtf8(std::string_view text, std::size_t maxBytes);

}  // namespace murra::cloud
