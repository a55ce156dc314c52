// The bootstrap answer under construction: ordinary JSON members plus lists of records that
// are already JSON text (spliced in as they are stored, which keeps large workspaces fast).
// List items are written once, straight into the buffers the answer is sent from; the answer
// is handed to the HTTP server as those buffers' pieces, never joined into one string.
#pragma once

#include <algorithm>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/json_text.h"
#include "http/http_types.h"

namespace murra::cloud {

// Text written from its end towards its start: each prepend() goes in front of what is there.
// For a list read newest first and shown oldest first, without a second pass to reverse it.
class BackwardText {
 public:
  explicit BackwardText(std::size_t capacity = 0) { reserve(capacity); }

  void prepend(std::string_view text) {
    if (text.size() > start_) grow(text.size());
    start_ -= text.size();
    text.copy(data_.get() + start_, text.size());
  }
  void prepend(char c) { prepend(std::string_view(&c, 1)); }
  // `text` followed by `separator`, in front of what is there, with one check of the room.
  void prepend(std::string_view text, char separator) {
    if (text.size() + 1 > start_) grow(text.size() + 1);
    start_ -= text.size() + 1;
    text.copy(data_.get() + start_, text.size());
    data_[start_ + text.size()] = separator;
  }
  // Drops what was written in front since size() was `size` (which stays valid across growth,
  // as the text keeps to the end of the buffer).
  void shrinkTo(std::size_t size) { start_ = capacity_ - size; }
  std::string_view view() const { return {data_.get() + start_, capacity_ - start_}; }
  std::size_t size() const { return capacity_ - start_; }

 private:
  void reserve(std::size_t capacity) {
    if (capacity <= capacity_) return;
    // Not zeroed: every byte in view() was written by prepend().
    auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
    std::size_t used = size();
    std::string_view(data_.get() + start_, used).copy(bigger.get() + capacity - used, used);
    data_ = std::move(bigger);
    start_ = capacity - used;
    capacity_ = capacity;
  }
  void grow(std::size_t needed) { reserve(std::max(capacity_ * 2, size() + needed + 4096)); }

  std::unique_ptr<char[]> data_;
  std::size_t capacity_ = 0;
  std::size_t start_ = 0;
};

class BootstrapAnswer {
 public:
  Json fields = Json::object();

  // A member whose value is already JSON text (written by the part, not built as a Json value);
  // placed among `fields` in the same sorted order, and giving way to a list of the same name.
  void setRawField(std::string key, std::string json) {
    rawFields_[std::move(key)] = std::move(json);
  }

  // Starts the list `key` (after every list begun before it); add() writes its items in order.
  void beginList(std::string_view key, std::size_t expectedBytes = 0) {
    closeList();
    if (segments_.empty() || segments_.back().backward) segments_.emplace_back();
    std::string& text = segments_.back().forward;
    text.reserve(text.size() + expectedBytes + key.size() + 8);
    text += ',';
    text += Json(key).dump();
    text += ":[";
    open_ = Open::forward;
    openKey_ = key;
    items_ = 0;
  }
  void add(std::string_view item) {
    std::string& text = segments_.back().forward;
    if (items_++ > 0) text += ',';
    text += item;
  }
  // A whole list at once (for parts with few items).
  void addRawList(std::string_view key, const std::vector<std::string>& items) {
    beginList(key);
    for (const auto& item : items) add(item);
  }

  // Starts the list `key` whose items come newest first while the answer shows them oldest
  // first: each addBefore() goes in front of the items added before it.
  void beginReversedList(std::string_view key, std::size_t expectedBytes = 0) {
    closeList();
    segments_.emplace_back();
    segments_.back().backward = std::make_unique<BackwardText>(expectedBytes + 64);
    segments_.back().backward->prepend(']');
    open_ = Open::backward;
    openKey_ = key;
    items_ = 0;
  }
  void addBefore(std::string_view item) {
    BackwardText& text = *segments_.back().backward;
    if (items_++ > 0) {
      text.prepend(item, ',');
    } else {
      text.prepend(item);
    }
  }
  // addBefore(), then the item is taken out again unless keep() says it stays: the copy runs
  // while keep() looks up what it needs (a counter that is often not in the processor's cache).
  template <class Keep>
  void addBeforeIf(std::string_view item, Keep&& keep) {
    BackwardText& text = *segments_.back().backward;
    const std::size_t before = text.size();
    addBefore(item);
    if (!keep()) {
      text.shrinkTo(before);
      --items_;
    }
  }

  // The bytes of the list begun last, so far (for sizing the next answer's buffers).
  std::size_t openListBytes() const {
    if (open_ == Open::backward) return segments_.back().backward->size();
    return open_ == Open::forward ? segments_.back().forward.size() : 0;
  }

  // The finished answer as pieces in order, valid while this answer lives. Members of
  // `fields` that share a list's name give way to the list.
  std::vector<std::string_view> pieces() {
    closeList();
    for (const auto& key : listKeys_) {
      fields.erase(key);
      rawFields_.erase(key);
    }
    writeHead();
    std::vector<std::string_view> out;
    out.reserve(segments_.size() + 2);
    out.emplace_back(head_);
    bool first = head_.size() == 1;
    for (const auto& segment : segments_) {
      std::string_view text = segment.backward ? segment.backward->view() : segment.forward;
      if (first && !text.empty()) text.remove_prefix(1);  // no comma after the opening brace
      first = false;
      out.push_back(text);
    }
    out.emplace_back("}");
    return out;
  }

  // The whole answer as one text (for tests and small callers).
  std::string text() {
    std::string joined;
    for (std::string_view piece : pieces()) joined += piece;
    return joined;
  }

 private:
  enum class Open { none, forward, backward };
  struct Segment {
    std::string forward;
    std::unique_ptr<BackwardText> backward;  // set: this segment is one reversed list
  };

  void closeList() {
    if (open_ == Open::none) return;
    if (open_ == Open::forward) {
      segments_.back().forward += ']';
    } else {
      segments_.back().backward->prepend(":[");
      segments_.back().backward->prepend(Json(openKey_).dump());
      segments_.back().backward->prepend(',');
    }
    listKeys_.push_back(std::move(openKey_));
    openKey_.clear();
    open_ = Open::none;
  }

  // "{" and the members, sorted by name as a Json object writes them, without the closing brace.
  void writeHead() {
    head_ = "{";
    auto field = fields.cbegin();
    const auto fieldsEnd = fields.cend();
    auto raw = rawFields_.begin();
    auto member = [&](const std::string& key) {
      if (head_.size() > 1) head_ += ',';
      appendJsonString(head_, key);
      head_ += ':';
    };
    while (field != fieldsEnd || raw != rawFields_.end()) {
      if (raw == rawFields_.end() || (field != fieldsEnd && field.key() < raw->first)) {
        member(field.key());
        head_ += field.value().dump(-1, ' ', false, Json::error_handler_t::replace);
        ++field;
        continue;
      }
      if (field != fieldsEnd && field.key() == raw->first) ++field;  // the raw one wins
      member(raw->first);
      head_ += raw->second;
      ++raw;
    }
  }

  std::vector<Segment> segments_;
  std::map<std::string, std::string, std::less<>> rawFields_;
  std::vector<std::string> listKeys_;
  std::string openKey_;
  Open open_ = Open::none;
  std::size_t items_ = 0;
  std::string head_;
};

}  // namespace murra::cloud
