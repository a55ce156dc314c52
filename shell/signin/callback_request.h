// The HTTP side of the sign-in bridge as plain functions over bytes: which request lines
// are the callback, how its query parameters are decoded, and the two fixed answers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "../common/command.h"

namespace murra::signin {

// Decodes bytes as UTF-8, replacing every invalid sequence (each maximal invalid subpart)
// by U+FFFD. `valid` tells whether nothing had to be replaced.
std::string decodeUtf8Lossy(std::string_view bytes, bool* valid = nullptr);
bool isValidUtf8(std::string_view bytes);

// The request target (second word, words split at runs of Unicode white space) of an
// accepted callback request line, or nothing when the line is not the callback. The line
// must be valid UTF-8.
std::optional<std::string_view> callbackTarget(std::string_view requestLine);

// The part of a request target after its first "?", or empty.
std::string_view queryOf(std::string_view target);

// The value of parameter `name` in `query`: "+" is a space, "%XY" a byte, the bytes read as
// UTF-8 (lossy); only values of 1 to 200 bytes count, the first such piece wins.
std::optional<std::string> param(std::string_view query, std::string_view name);

// The `murra://login` payload: `code`, `state` and `error`, each a string or null.
Json loginReturn(std::string_view query);

// The payload of a request line the listener takes as the sign-in's callback: GET of the
// callback path whose query carries a `state`. Any other line, a stray `/callback` without a
// state among them, gets the refusal and the sign-in goes on waiting. The line must be valid
// UTF-8.
std::optional<Json> callbackPayload(std::string_view requestLine);

// The bytes written to the browser: the header block of the successful answer, then the
// page; or the refusal.
std::string successHeader();
const std::string& callbackPage();
std::string_view refusalAnswer();

}  // namespace murra::signin
