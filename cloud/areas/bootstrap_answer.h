// The bootstrap answer under construction: ordinary JSON members plus lists of records that
// are already JSON text (spliced in as they are stored, which keeps large workspaces fast).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "http/http_types.h"

namespace murra::cloud {

struct BootstrapAnswer {
  Json fields = Json::object();
  std::vector<std::pair<std::string, std::vector<std::string>>> rawLists;

  void addRawList(std::string key, std::vector<std::string> items) {
    fields.erase(key);
    rawLists.emplace_back(std::move(key), std::move(items));
  }
  std::string serialise() const {
    std::string out = fields.dump(-1, ' ', false, Json::error_handler_t::replace);
    out.pop_back();  // the closing brace
    bool first = fields.empty();
    for (const auto& [key, items] : rawLists) {
      if (!first) out += ',';
      first = false;
      out += Json(key).dump() + ":[";
      for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += ',';
        out += items[i];
      }
      out += ']';
    }
    out += '}';
    return out;
  }
};

}  // namespace murra::cloud
