// The telephony of a cloud that no provider is connected to: it refuses, plainly, instead of
// pretending that a number or a call exists.
#include "areas/phone/telephony.h"

namespace murra::cloud {

namespace {

[[noreturn]] void refuse() {
  throw HttpError(503, "no_telephony",
                  "This Murra Cloud is not connected to any telephony provider.");
}

class NoTelephony final : public Telephony {
 public:
  std::vector<PhoneNumber> numbers(const Member&) override { refuse(); }
  Json assign(const Member&, const std::string&, int64_t) override { refuse(); }
  Json setInbound(const Member&, const std::string&, bool) override { refuse(); }
  void release(const Member&, const std::string&) override { refuse(); }
  Json placeCall(const Member&, const CallOrder&) override { refuse(); }
  std::string promptNote() const override {
    return "You cannot place or take phone calls here: this Murra Cloud is not connected to any "
           "telephony provider. If someone asks you to call, say so plainly and offer what you "
           "can do in the chat instead.";
  }
};

}  // namespace

Telephony& telephony(Services& s) {
  return s.shared<Telephony>([] { return std::make_unique<NoTelephony>(); });
}

}  // namespace murra::cloud
