// Building the runner image while its log streams to the page.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "../common/command.h"
#include "engine.h"
#include "staging.h"

namespace murra::runner {

inline constexpr std::size_t maxLogLineChars = 400;
inline constexpr std::size_t maxTailLines = 200;
inline constexpr std::size_t detailLines = 12;

// The lines a build printed so far, both streams in reading order, at most 200.
class OutputTail {
 public:
  void add(std::string line);
  // The last `count` lines (fewer if fewer were seen) joined by line feeds.
  std::string lastLines(std::size_t count) const;

 private:
  mutable std::mutex mutex_;
  std::deque<std::string> lines_;
};

// Reads one output pipe line by line to its end: each line, cut to 400 characters and with
// bytes that are not UTF-8 replaced, is handed to `send` and added to the tail.
void readLog(int fd, OutputTail& tail, const std::function<void(const std::string&)>& send);

// The image build line of the engine for the staged directory.
Command buildCommand(const RunnerHost& host, const Engine& engine, const Staged& staged);

// Runs the build with its limit; true when it succeeded, else a Failure "build_failed" or
// "build_timeout". Each line is also sent as a `murra://runner-log` event for the computer.
Result<bool, Failure> buildImage(const RunnerHost& host, const Engine& engine, const Staged& staged,
                                 const std::string& computerId, const EventSink& emit);

}  // namespace murra::runner
