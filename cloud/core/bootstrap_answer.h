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
  // Each list as its items' JSON text joined by commas, without the brackets.
  std::vector<std::pair<std::string, std::string>> rawLists;

  void addRawList(std::string key, const std::vector<std::string>& items) {
    std::string joined;
    for (const auto& item : items) {
      if (!joined.empty()) joined += ',';
      joined += item;
    }
    addJoinedList(std::move(key), std::move(joined));
  }
  void addJoinedList(std::string key, std::string joinedItems) {
    fields.erase(key);
    rawLists.emplace_back(std::move(key), std::move(joinedItems));
  }
  std::string serialise() const {
    std::string head = fields.dump(-1, ' ', false, Json::error_handler_t::replace);
    head.pop_back();  // the closing brace
    std::size_t size = head.size() + 1;
    for (const auto& [key, items] : rawLists) size += key.size() + items.size() + 8;
    std::string out;
    out.reserve(size);
    out += head;
    bool first = fields.empty();
    for (const auto& [key, items] : rawLists) {
      if (!first) out += ',';
      first = false;
      out += Json(key).dump();
      out += ":[";
      out += items;
      out += ']';
    }
    out += '}';
    return out;
  }
};

}  // namespace murra::cloud
