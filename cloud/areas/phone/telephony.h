// Telephony as the cloud needs it: a person's numbers, giving a number to a bot, answering calls
// on it, taking it back, and placing a call. A provider implements it; this cloud is connected
// to none, so its only implementation refuses every request with 503 "no_telephony".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "areas/auth/access.h"
#include "core/area.h"

namespace murra::cloud {

// A number in a person's account, as the Phone tab lists it.
struct PhoneNumber {
  int64_t id = 0;
  std::string number;
  std::string label;
  bool outbound = false;  // the number can place calls
};

// A call a bot is to place.
struct CallOrder {
  std::string botId;
  std::string chatId;
  std::string number;
  std::string task;
};

class Telephony {
 public:
  virtual ~Telephony() = default;
  virtual std::vector<PhoneNumber> numbers(const Member& person) = 0;
  // Each answers the bot's new `phone` record.
  virtual Json assign(const Member& person, const std::string& botId, int64_t numberId) = 0;
  virtual Json setInbound(const Member& person, const std::string& botId, bool inbound) = 0;
  virtual void release(const Member& person, const std::string& botId) = 0;
  // Answers the new call record.
  virtual Json placeCall(const Member& person, const CallOrder& order) = 0;
  // What a bot's system prompt says about phone calls.
  virtual std::string promptNote() const = 0;
};

// The telephony of these services.
Telephony& telephony(Services& s);

}  // namespace murra::cloud
