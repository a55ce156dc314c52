#include "core/secret_mask.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <utility>

namespace murra::cloud {

SecretMask::SecretMask(std::vector<MaskedSecret> secrets) : rootNext_(256, 0) {
  for (auto& secret : secrets) {
    if (!secret.value.empty()) secrets_.push_back(std::move(secret));
  }
  nodes_.emplace_back();
  for (std::size_t i = 0; i < secrets_.size(); ++i) {
    const std::string& value = secrets_[i].value;
    maxLength_ = std::max(maxLength_, value.size());
    int32_t node = 0;
    for (char ch : value) {
      auto c = static_cast<unsigned char>(ch);
      int32_t next = child(node, c);
      if (next <= 0) {
        next = static_cast<int32_t>(nodes_.size());
        nodes_.emplace_back();
        nodes_[static_cast<std::size_t>(node)].next.emplace_back(c, next);
      }
      node = next;
    }
    int32_t& own = nodes_[static_cast<std::size_t>(node)].own;
    if (own < 0) own = static_cast<int32_t>(i);
    nodes_[static_cast<std::size_t>(node)].longest = own;
  }
  if (nodes_[0].next.size() == 1) onlyFirstByte_ = nodes_[0].next.front().first;
  // Breadth first: fail links, and the longest secret ending at each node by any suffix.
  std::deque<int32_t> queue;
  std::vector<int32_t> order;  // every node after the root, parents before children
  for (auto [c, next] : nodes_[0].next) {
    rootNext_[c] = next;
    startsValue_[c] = true;
    queue.push_back(next);
  }
  while (!queue.empty()) {
    int32_t node = queue.front();
    queue.pop_front();
    order.push_back(node);
    const Node& current = nodes_[static_cast<std::size_t>(node)];
    const Node& failNode = nodes_[static_cast<std::size_t>(current.fail)];
    const int32_t viaFail = failNode.longest;
    const int32_t shorter = failNode.own >= 0 ? current.fail : failNode.shorter;
    if (current.longest < 0) nodes_[static_cast<std::size_t>(node)].longest = viaFail;
    nodes_[static_cast<std::size_t>(node)].shorter = shorter;
    for (auto [c, next] : nodes_[static_cast<std::size_t>(node)].next) {
      int32_t f = nodes_[static_cast<std::size_t>(node)].fail;
      int32_t target = child(f, c);
      while (f != 0 && target < 0) {
        f = nodes_[static_cast<std::size_t>(f)].fail;
        target = child(f, c);
      }
      nodes_[static_cast<std::size_t>(next)].fail = target > 0 && target != next ? target : 0;
      queue.push_back(next);
    }
  }
  buildTable(order);
}

// Every step of the automaton as one table lookup: the row of a node holds, for each class of
// bytes, the node the byte leads to, fail links already followed. Bytes that occur in no value
// share class 0, which always leads back to the root, so a row is as wide as the distinct
// bytes of the values. Without the table (when it would be too large) the search follows the
// trie's edges and fail links instead.
void SecretMask::buildTable(const std::vector<int32_t>& order) {
  std::size_t classes = 1;
  for (const auto& secret : secrets_) {
    for (char ch : secret.value) {
      auto c = static_cast<unsigned char>(ch);
      if (byteClass_[c] == 0) byteClass_[c] = static_cast<uint16_t>(classes++);
    }
  }
  constexpr std::size_t kMaxEntries = std::size_t{1} << 22;  // 16 MiB of table at most
  if (nodes_.size() * classes > kMaxEntries) return;
  classes_ = classes;
  table_.assign(nodes_.size() * classes, 0);
  auto fill = [&](int32_t node) {
    const Node& n = nodes_[static_cast<std::size_t>(node)];
    int32_t* row = &table_[static_cast<std::size_t>(node) * classes];
    if (node != 0) {
      const int32_t* failRow = &table_[static_cast<std::size_t>(n.fail) * classes];
      std::copy(failRow, failRow + classes, row);
    }
    for (auto [c, next] : n.next) row[byteClass_[c]] = next;
  };
  fill(0);
  for (int32_t node : order) fill(node);
}

// The node after `c` from `node`: for the root always a node (0 when no secret starts with c),
// elsewhere -1 when there is no edge.
int32_t SecretMask::child(int32_t node, unsigned char c) const {
  if (node == 0 && !rootNext_.empty() && nodes_.size() > 1 && rootNext_[c] != 0) {
    return rootNext_[c];
  }
  for (auto [edge, next] : nodes_[static_cast<std::size_t>(node)].next) {
    if (edge == c) return next;
  }
  return node == 0 ? 0 : -1;
}

std::string SecretMask::feed(std::string_view chunk) {
  if (maxLength_ == 0) return std::string(chunk);
  pending_.append(chunk);
  return release(false);
}

std::string SecretMask::finish() {
  if (maxLength_ == 0) return std::exchange(pending_, {});
  return release(true);
}

std::string SecretMask::release(bool final) {
  const std::string& text = pending_;
  // Every occurrence of every secret, found in one pass.
  struct Hit {
    std::size_t start;
    std::size_t length;
    int32_t secret;
  };
  std::vector<Hit> hits;
  int32_t node = 0;
  const char* data = text.data();
  const std::size_t size = text.size();
  for (std::size_t i = 0; i < size; ++i) {
    // At the root a byte that begins no value leads back to the root and ends none, so such
    // bytes are passed over in a tight loop (most output never leaves the root).
    if (node == 0) {
      if (onlyFirstByte_ >= 0) {
        const void* found = std::memchr(data + i, onlyFirstByte_, size - i);
        if (found == nullptr) break;
        i = static_cast<std::size_t>(static_cast<const char*>(found) - data);
      } else {
        while (i < size && !startsValue_[static_cast<unsigned char>(data[i])]) ++i;
        if (i == size) break;
      }
    }
    auto c = static_cast<unsigned char>(data[i]);
    if (!table_.empty()) {
      node = table_[static_cast<std::size_t>(node) * classes_ + byteClass_[c]];
    } else {
      int32_t next = child(node, c);
      while (next < 0) {
        node = nodes_[static_cast<std::size_t>(node)].fail;
        next = child(node, c);
      }
      node = next;
    }
    // Every value ending here, longest first: one that a longer overlapping hit leaves
    // untouched must still be masked on its own.
    if (nodes_[static_cast<std::size_t>(node)].longest >= 0) {
      for (int32_t at = node; at != 0; at = nodes_[static_cast<std::size_t>(at)].shorter) {
        const int32_t found = nodes_[static_cast<std::size_t>(at)].own;
        if (found < 0) continue;
        const std::size_t length = secrets_[static_cast<std::size_t>(found)].value.size();
        hits.push_back({i + 1 - length, length, found});
      }
    }
  }
  // Where two hits overlap, the longer one is masked.
  std::vector<Hit> chosen;
  if (!hits.empty()) {
    std::vector<std::size_t> order(hits.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&hits](std::size_t a, std::size_t b) {
      return hits[a].length > hits[b].length;
    });
    std::vector<char> covered(text.size(), 0);
    for (std::size_t index : order) {
      const Hit& hit = hits[index];
      auto from = covered.begin() + static_cast<std::ptrdiff_t>(hit.start);
      auto to = from + static_cast<std::ptrdiff_t>(hit.length);
      if (std::find(from, to, 1) != to) continue;
      std::fill(from, to, 1);
      chosen.push_back(hit);
    }
    std::sort(chosen.begin(), chosen.end(),
              [](const Hit& a, const Hit& b) { return a.start < b.start; });
  }
  // Bytes from `cut` on could still begin a value that the next chunk completes; a hit reaching
  // past it is undecided too (a longer value may yet overlap it), so output stops before it.
  std::size_t cut = final ? text.size() : text.size() - std::min(text.size(), maxLength_ - 1);
  for (const Hit& hit : hits) {
    if (hit.start + hit.length > cut) cut = std::min(cut, hit.start);
  }
  std::string out;
  std::size_t at = 0;
  for (const Hit& hit : chosen) {
    if (hit.start >= cut) break;
    out.append(text, at, hit.start - at);
    out += "[TRESOR:" + secrets_[static_cast<std::size_t>(hit.secret)].name + "]";
    at = hit.start + hit.length;
  }
  if (at < cut) {
    out.append(text, at, cut - at);
    at = cut;
  }
  pending_.erase(0, at);
  return out;
}

}  // namespace murra::cloud
