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
  // A list whose items are JSON texts held in one buffer, as (offset, length) pieces in the
  // order the list shows them. Written into the answer as they are, without joining first.
  struct RawList {
    std::string key;
    std::string buffer;
    std::vector<std::pair<std::size_t, std::size_t>> pieces;  // none: `buffer` is the joined list
  };
  std::vector<RawList> rawLists;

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
    rawLists.push_back({std::move(key), std::move(joinedItems), {}});
  }
  void addPiecesList(std::string key, std::string buffer,
                     std::vector<std::pair<std::size_t, std::size_t>> pieces) {
    fields.erase(key);
    rawLists.push_back({std::move(key), std::move(buffer), std::move(pieces)});
  }
  std::string serialise() const {
    std::string head = fields.dump(-1, ' ', false, Json::error_handler_t::replace);
    head.pop_back();  // the closing brace
    std::size_t size = head.size() + 1;
    for (const auto& list : rawLists) {
      size += list.key.size() + list.buffer.size() + list.pieces.size() + 8;
    }
    std::string out;
    out.reserve(size);
    out += head;
    bool first = fields.empty();
    for (const auto& list : rawLists) {
      if (!first) out += ',';
      first = false;
      out += Json(list.key).dump();
      out += ":[";
      if (list.pieces.empty()) out += list.buffer;
      for (std::size_t i = 0; i < list.pieces.size(); ++i) {
        if (i > 0) out += ',';
        out.append(list.buffer, list.pieces[i].first, list.pieces[i].second);
      }
      out += ']';
    }
    out += '}';
    return out;
  }
};

}  // namespace murra::cloud
