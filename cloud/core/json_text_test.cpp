#include "core/json_text.h"

#include <gtest/gtest.h>

#include <string>

#include "http/http_types.h"

namespace murra::cloud {
namespace {

// Every text comes out exactly as the Json type's own writer writes it (the answers built
// with appendJsonString must not change by a byte): plain ASCII, escapes, control
// characters, DEL, UTF-8, invalid and cut-off UTF-8, and empty text.
TEST(JsonText, StringsAsTheJsonWriterWritesThem) {
  const std::string cases[] = {
      "",
      "Ada Lovelace",
      "say \"hi\"",
      "back\\slash",
      "line\nbreak\ttab\rreturn\bbell\fform",
      std::string("nul\0byte", 8),
      "\x01\x1f unit separator",
      "del \x7f stays",
      "J\xC3\xBCrgen M\xC3\xBCller \xE2\x82\xAC \xF0\x9F\x98\x80",
      "bad \xC3 lead",
      "lone \x80 continuation",
      "overlong \xC0\xAF",
      "cut off at the end \xE2\x82",
      "\xFF\xFE",
      "</script>",
  };
  for (const std::string& text : cases) {
    std::string written = "x";
    appendJsonString(written, text);
    EXPECT_EQ(written, "x" + Json(text).dump(-1, ' ', false, Json::error_handler_t::replace))
        << "for " << testing::PrintToString(text);
  }
}

}  // namespace
}  // namespace murra::cloud
