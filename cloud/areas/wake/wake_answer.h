// What an always-on check's model answered: only {"due":false} or {"due":true,"why":"…"}
// counts; anything else is not due and says why it was refused (for the log).
#pragma once

#include <string>

namespace murra::cloud {

struct WakeAnswer {
  bool due = false;
  std::string why;      // when due
  std::string problem;  // when the answer did not parse; empty otherwise
};

WakeAnswer readWakeAnswer(const std::string& text);

}  // namespace murra::cloud
