// Fan-out of live events to the open event streams. Every stream belongs to one person in one
// workspace; an event goes to the whole workspace or only to some of its people (private
// records such as direct chats). Areas publish here after their change is committed.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "http/http_types.h"

namespace murra::cloud {

class EventHub {
 public:
  // One stream frame: "event: murra", the event as one "data:" line, an empty line.
  static std::string frame(const Json& event);
  static constexpr const char* kKeepAliveFrame = ": keep-alive\n\n";

  // `sessionKey` names the sign-in the stream was opened with (see disconnectSession).
  void subscribe(const std::string& workspaceId, const std::string& personId,
                 std::shared_ptr<StreamSink> sink, std::string sessionKey = {});
  void publish(const std::string& workspaceId, const Json& event);
  // Only to these people's streams in the workspace.
  void publishTo(const std::string& workspaceId, const std::vector<std::string>& people,
                 const Json& event);
  // To every stream the person holds, in any workspace.
  void publishToPerson(const std::string& personId, const Json& event);
  // Ends the person's streams in the workspace at once (removed or left).
  void disconnect(const std::string& workspaceId, const std::string& personId);
  // Ends every stream opened with this sign-in, in any workspace (signed out).
  void disconnectSession(const std::string& sessionKey);
  std::set<std::string> onlinePeople(const std::string& workspaceId);
  // Sends the keep-alive comment to every stream and forgets closed ones.
  void keepAlive();
  std::size_t streamCount();
  void closeAll();

 private:
  struct Subscriber {
    std::string personId;
    std::shared_ptr<StreamSink> sink;
    std::string sessionKey;
  };
  using SharedChunk = std::shared_ptr<const std::string>;
  static SharedChunk sharedFrame(const Json& event);
  void sendLocked(const std::string& workspaceId, const SharedChunk& chunk,
                  const std::set<std::string>* onlyPeople);

  std::mutex mutex_;
  std::map<std::string, std::vector<Subscriber>> byWorkspace_;
};

}  // namespace murra::cloud
