// OpenAI-compatible chat completions: POST {base}/chat/completions with "stream": true and
// usage included; the answer arrives as choices[0].delta.content pieces, usage in the last
// event and "[DONE]" at the end.
#pragma once

#include "models/model_provider.h"

namespace murra::cloud {

class OpenAiChat : public ModelProvider {
 public:
  HttpCall streamingCall(const ModelRequest& request) const override;
  void readEvent(const std::string& data, StreamOutcome& out,
                 const PieceHandler& piece) const override;
};

}  // namespace murra::cloud
