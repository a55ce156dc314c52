/*
 * Keeps the open event streams grouped by workspace in byWorkspace_, guarded by mutex_. Each
 * publish call turns an event into one shared frame and hands the same bytes to each matching
 * sink. Closed sinks are pruned lazily whenever a workspace is sent to or sent a keep-alive, and a
 * workspace with no subscribers left is removed.
 */
#include "events/event_hub.h"

#include <algorithm>

namespace murra::cloud {

std::string EventHub::frame(const Json& event) {
  // An indent of -1 keeps the whole event on one line, so it cannot end the frame early with a
  // blank line. Invalid UTF-8 in strings is replaced instead of throwing.
  return "event: murra\ndata: " + event.dump(-1, ' ', false, Json::error_handler_t::replace) +
         "\n\n";
}

// Serialised once per event; every stream sends these same bytes.
EventHub::SharedChunk EventHub::sharedFrame(const Json& event) {
  return std::make_shared<const std::string>(frame(event));
}

void EventHub::subscribe(const std::string& workspaceId, const std::string& personId,
                         std::shared_ptr<StreamSink> sink, std::string sessionKey) {
  std::lock_guard lock(mutex_);
  byWorkspace_[workspaceId].push_back(Subscriber{personId, std::move(sink), std::move(sessionKey)});
}

// The caller must hold mutex_. Closed sinks are dropped before sending, so the emptiness check
// afterwards also removes workspaces whose streams have all ended.
void EventHub::sendLocked(const std::string& workspaceId, const SharedChunk& chunk,
                          const std::set<std::string>* onlyPeople) {
  auto it = byWorkspace_.find(workspaceId);
  if (it == byWorkspace_.end()) return;
  auto& list = it->second;
  std::erase_if(list, [](const Subscriber& s) { return s.sink->closed(); });
  for (auto& s : list) {
    if (onlyPeople && !onlyPeople->contains(s.personId)) continue;
    s.sink->send(chunk);
  }
  if (list.empty()) byWorkspace_.erase(it);
}

void EventHub::publish(const std::string& workspaceId, const Json& event) {
  // The event is serialised before the lock is taken, so other publishers are not held up while it
  // is built.
  auto chunk = sharedFrame(event);
  std::lock_guard lock(mutex_);
  sendLocked(workspaceId, chunk, nullptr);
}

void EventHub::publishTo(const std::string& workspaceId, const std::vector<std::string>& people,
                         const Json& event) {
  // A set makes each subscriber's membership check a lookup instead of a scan of the vector.
  std::set<std::string> only(people.begin(), people.end());
  auto chunk = sharedFrame(event);
  std::lock_guard lock(mutex_);
  sendLocked(workspaceId, chunk, &only);
}

void EventHub::publishToPerson(const std::string& personId, const Json& event) {
  auto chunk = sharedFrame(event);
  std::lock_guard lock(mutex_);
  // Scans every workspace because the person's streams may be spread across several. Closed sinks
  // are skipped here but not pruned.
  for (auto& [workspace, list] : byWorkspace_) {
    for (auto& s : list) {
      if (s.personId == personId && !s.sink->closed()) s.sink->send(chunk);
    }
  }
}

void EventHub::disconnect(const std::string& workspaceId, const std::string& personId) {
  std::lock_guard lock(mutex_);
  auto it = byWorkspace_.find(workspaceId);
  if (it == byWorkspace_.end()) return;
  for (auto& s : it->second) {
    // Each sink is closed before it is erased, so the stream ends instead of only being forgotten.
    if (s.personId == personId) s.sink->close();
  }
  std::erase_if(it->second, [&](const Subscriber& s) { return s.personId == personId; });
}

void EventHub::disconnectSession(const std::string& sessionKey) {
  // Streams subscribed without a session key hold an empty one, so an empty key would end all of
  // them.
  if (sessionKey.empty()) return;
  std::lock_guard lock(mutex_);
  for (auto& [workspace, list] : byWorkspace_) {
    for (auto& s : list) {
      if (s.sessionKey == sessionKey) s.sink->close();
    }
    std::erase_if(list, [&](const Subscriber& s) { return s.sessionKey == sessionKey; });
  }
}

std::set<std::string> EventHub::onlinePeople(const std::string& workspaceId) {
  std::lock_guard lock(mutex_);
  // A set lists a person with several open streams only once.
  std::set<std::string> people;
  auto it = byWorkspace_.find(workspaceId);
  if (it == byWorkspace_.end()) return people;
  for (auto& s : it->second) {
    if (!s.sink->closed()) people.insert(s.personId);
  }
  return people;
}

void EventHub::keepAlive() {
  auto keepAlive = std::make_shared<const std::string>(kKeepAliveFrame);
  std::lock_guard lock(mutex_);
  for (auto it = byWorkspace_.begin(); it != byWorkspace_.end();) {
    std::erase_if(it->second, [](const Subscriber& s) { return s.sink->closed(); });
    for (auto& s : it->second) s.sink->send(keepAlive);
    // map::erase returns the next iterator, so an empty workspace can be removed while the loop
    // walks the map.
    it = it->second.empty() ? byWorkspace_.erase(it) : std::next(it);
  }
}

std::size_t EventHub::streamCount() {
  std::lock_guard lock(mutex_);
  std::size_t n = 0;
  for (auto& [workspace, list] : byWorkspace_) {
    // Closed sinks not yet pruned are still in the lists, so only open ones are counted.
    n += static_cast<std::size_t>(
        std::count_if(list.begin(), list.end(), [](auto& s) { return !s.sink->closed(); }));
  }
  return n;
}

void EventHub::closeAll() {
  std::lock_guard lock(mutex_);
  for (auto& [workspace, list] : byWorkspace_) {
    for (auto& s : list) s.sink->close();
  }
  byWorkspace_.clear();
}

}  // namespace murra::cloud
