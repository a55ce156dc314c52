// Anthropic's Messages API: POST {base}/v1/messages with "stream": true; the answer arrives as
// message_start (input tokens), content_block_delta (text), message_delta (output tokens) and
// message_stop events.
#pragma once

#include "models/model_provider.h"

namespace murra::cloud {

class AnthropicMessages : public ModelProvider {
 public:
  HttpCall streamingCall(const ModelRequest& request) const override;
  void readEvent(const std::string& data, StreamOutcome& out,
                 const PieceHandler& piece) const override;
};

}  // namespace murra::cloud
