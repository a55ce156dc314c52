// The live side of computers: each computer's one open work stream from its runner, the jobs
// sent down it and their output coming back. Other areas start commands through runOnComputer.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/secret_mask.h"
#include "core/services.h"

namespace murra::cloud {

// What became of a job so far. `finished` with an `exitCode` when the command ended; with
// `error` ("timeout", "cancelled", "computer_offline", "computer_removed", ...) when it did not.
struct JobOutcome {
  bool finished = false;
  std::optional<int> exitCode;
  std::string error;
  std::string tail;       // the last characters of the output, for the model
  std::size_t bytes = 0;  // output bytes received
  bool cut = false;       // output beyond the per-job cap was dropped
  Json result;            // what a file request answered (content read, bytes written)
};

// One command on one computer. Output and the end arrive from the runner's requests.
class Job {
 public:
  static constexpr std::size_t kOutputCap = 1 << 20;
  static constexpr std::size_t kTailChars = 8000;

  // `secrets` are the workspace's vault values: every byte of output passes their mask before
  // it is kept, announced or handed to a model.
  Job(std::string id, std::string workspaceId, std::string computerId, int64_t deadlineMs,
      std::vector<MaskedSecret> secrets = {});
  const std::string& id() const { return id_; }
  const std::string& workspaceId() const { return workspaceId_; }
  const std::string& computerId() const { return computerId_; }
  int64_t deadlineMs() const { return deadlineMs_; }

  // Takes a piece of output of `stream`; answers what may go out, masked (empty once over the
  // cap) and, the first time the cap is passed, sets `cutNow`. A possible start of a value is
  // held back until the next piece or flush().
  std::string take(const std::string& stream, const std::string& data, bool& cutNow);
  // The held-back output of each stream, masked, at the end of the command.
  std::vector<std::pair<std::string, std::string>> flush(bool& cutNow);
  // Ends the job once; later calls are ignored. False when it had already ended.
  bool finish(std::optional<int> exitCode, std::string error, Json result = nullptr);
  // Waits up to `limit` for the end; the outcome as it stands then.
  JobOutcome wait(std::chrono::milliseconds limit) const;
  JobOutcome outcome() const;

 private:
  std::string id_;
  std::string workspaceId_;
  std::string computerId_;
  int64_t deadlineMs_;
  std::string keep(const std::string& masked, bool& cutNow);  // with mutex_ held
  std::vector<MaskedSecret> secrets_;
  std::map<std::string, SecretMask> masks_;  // by stream
  mutable std::mutex mutex_;
  mutable std::condition_variable ended_;
  JobOutcome outcome_;
};

class RunnerHub {
 public:
  static constexpr int64_t kPingTimeoutMs = 60'000;
  static constexpr int64_t kKeepAliveMs = 15'000;

  explicit RunnerHub(Services& s) : s_(s) {}

  // The runner's work stream opened; an older stream of the same computer ends with "stop"
  // "replaced". Marks the computer online.
  void attach(const std::string& workspaceId, const std::string& computerId,
              std::shared_ptr<StreamSink> sink);
  void ping(const std::string& computerId);
  bool online(const std::string& computerId);
  // Ends the computer's stream with "stop" and `reason`, fails its jobs with `jobError`.
  void stop(const std::string& computerId, const std::string& reason, const std::string& jobError,
            bool announce);

  // Sends a command to the computer's runner. Nullptr when no runner is connected. `env` maps
  // names to values for this command only; it is never logged or echoed.
  std::shared_ptr<Job> run(const std::string& workspaceId, const std::string& computerId,
                           const std::string& command, int timeoutSeconds, const Json& env);
  // Sends a file request (`message` with "type" "read" or "write" and its fields) to the
  // computer's runner, which answers it as a job's end with a result. Nullptr when offline.
  std::shared_ptr<Job> request(const std::string& workspaceId, const std::string& computerId,
                               Json message, int timeoutSeconds);
  // Asks the runner to end the job; the job fails "cancelled" at once.
  bool cancel(const std::string& jobId);

  // From the runner, already known to be `computerId`'s: false when the job is not its own.
  bool output(const std::string& computerId, const std::string& jobId, const std::string& stream,
              const std::string& data);
  bool done(const std::string& computerId, const std::string& jobId, std::optional<int> exitCode,
            const std::string& error, Json result = nullptr);

  // On the ticker: drops closed and silent streams, fails overdue jobs.
  void sweep(int64_t nowMs);
  void keepAlive();

 private:
  struct Connection {
    std::string workspaceId;
    std::shared_ptr<StreamSink> sink;
    int64_t lastPingMs = 0;
  };
  static std::string frame(const Json& message);
  void announceStatus(const std::string& workspaceId, const std::string& computerId,
                      const std::string& status);
  std::vector<std::shared_ptr<Job>> takeJobsOf(const std::string& computerId);
  void flushOutput(Job& job);  // the held-back output, announced before the end

  Services& s_;
  std::mutex mutex_;
  std::map<std::string, Connection> connections_;  // by computer id
  std::map<std::string, std::shared_ptr<Job>> jobs_;
};

RunnerHub& runnerHub(Services& s);

// Runs `command` on the computer through its runner (`sh -c`, in the work folder, killed with
// its whole process group after `timeoutSeconds`). Nullptr when the computer has no runner
// online. Wait on the job for its end.
std::shared_ptr<Job> runOnComputer(Services& s, const std::string& workspaceId,
                                   const std::string& computerId, const std::string& command,
                                   int timeoutSeconds, const Json& env = Json::object());

}  // namespace murra::cloud
