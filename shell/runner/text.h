// Small text helpers for what engine tools print: UTF-8 checks, lossy decoding and cutting
// by characters rather than bytes, so nothing sent to the page is ever invalid UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace murra::runner {

bool isValidUtf8(std::string_view bytes);
// Replaces every byte sequence that is not valid UTF-8 by U+FFFD.
std::string utf8Lossy(std::string_view bytes);
// The first `count` characters (Unicode scalar values) of valid UTF-8 text.
std::string cutChars(std::string_view text, std::size_t count);
// Removes leading and trailing ASCII white space, the only kind engine tools print.
std::string_view trim(std::string_view text);
std::string toLowerAscii(std::string_view text);
// Replaces every occurrence of `needle` in `text` by `replacement`.
std::string replaceAll(std::string_view text, std::string_view needle,
                       std::string_view replacement);

}  // namespace murra::runner
