// JSON written straight into a text buffer, for answers built from many small records (such as
// the bootstrap's people), without a value tree per record. Strings come out byte for byte as
// the Json type's own dump writes them (invalid UTF-8 replaced, non-ASCII kept as it is).
#pragma once

#include <string>
#include <string_view>

namespace murra::cloud {

// Appends `text` as a quoted JSON string.
void appendJsonString(std::string& out, std::string_view text);

}  // namespace murra::cloud
