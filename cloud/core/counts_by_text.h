// Counters kept by a short text key (such as a chat id), for loops that count hundreds of
// thousands of rows: keys live one after another in one buffer and the slots in one flat
// array (open addressing), so a lookup hashes the key once and touches one or two cache lines
// instead of chasing a node, a bucket and a separately allocated key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace murra::cloud {

class CountsByText {
 public:
  // The counter of `key`, zero when it is new. The reference stays valid until the next call.
  std::size_t& operator[](std::string_view key) { return at(key, hashOf(key)); }

  // The hash of `key` for at(), its slot already asked of the memory: a loop that has other
  // work to do before it counts (copying a row) does not wait for the slot afterwards.
  std::uint64_t prefetch(std::string_view key) const {
    const std::uint64_t hash = hashOf(key);
    if (!slots_.empty())
      __builtin_prefetch(&slots_[static_cast<std::size_t>(hash) & (slots_.size() - 1)]);
    return hash;
  }

  // operator[] with the hash prefetch() gave for `key`.
  std::size_t& at(std::string_view key, std::uint64_t hash) {
    if ((used_ + 1) * 2 > slots_.size()) grow();
    std::size_t at = static_cast<std::size_t>(hash) & (slots_.size() - 1);
    while (true) {
      Slot& slot = slots_[at];
      if (slot.length == kEmpty) {
        slot = {hash, static_cast<std::uint32_t>(keys_.size()),
                static_cast<std::uint32_t>(key.size()), 0};
        keys_.append(key);
        ++used_;
        return slot.count;
      }
      if (slot.hash == hash && slot.length == key.size() &&
          std::memcmp(keys_.data() + slot.offset, key.data(), key.size()) == 0) {
        return slot.count;
      }
      at = (at + 1) & (slots_.size() - 1);
    }
  }

  std::size_t size() const { return used_; }

 private:
  static std::uint64_t hashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }

  static constexpr std::uint32_t kEmpty = UINT32_MAX;
  struct Slot {
    std::uint64_t hash = 0;
    std::uint32_t offset = 0;
    std::uint32_t length = kEmpty;
    std::size_t count = 0;
  };

  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    for (const Slot& slot : old) {
      if (slot.length == kEmpty) continue;
      std::size_t at = static_cast<std::size_t>(slot.hash) & (slots_.size() - 1);
      while (slots_[at].length != kEmpty) at = (at + 1) & (slots_.size() - 1);
      slots_[at] = slot;
    }
  }

  std::string keys_;
  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};

}  // namespace murra::cloud
