/*
 * Keeps one live event stream per computer and the jobs sent down it. run and request register a
 * Job under a fresh id and write a frame to the runner. The runner's output and done calls find
 * the job by id and computer, pass output through the job's per-stream secret masks and byte cap,
 * publish what is kept as workspace events, and finish the job so its waiters wake. cancel, done,
 * sweep and stop take a job out of the map before finishing it, and finish itself acts only once.
 * The hub's mutex guards the connection and job maps, and each Job has its own mutex for its
 * outcome.
 */
#include "areas/computers/runner_hub.h"

#include "areas/records/records.h"
#include "areas/vault/vault.h"
#include "core/crypto.h"
#include "core/text.h"
#include "events/events.h"

namespace murra::cloud {

Job::Job(std::string id, std::string workspaceId, std::string computerId, int64_t deadlineMs,
         std::vector<MaskedSecret> secrets)
    : id_(std::move(id)),
      workspaceId_(std::move(workspaceId)),
      computerId_(std::move(computerId)),
      deadlineMs_(deadlineMs),
      secrets_(std::move(secrets)) {}

std::string Job::take(const std::string& stream, const std::string& data, bool& cutNow) {
  std::lock_guard lock(mutex_);
  cutNow = false;
  // Once the job has ended, late output is dropped and never reaches a mask.
  if (outcome_.finished) return {};
  // try_emplace builds a mask from the workspace secrets only the first time a stream name
  // appears, so each stream keeps its own held-back bytes.
  auto mask = masks_.try_emplace(stream, secrets_).first;
  return keep(mask->second.feed(data), cutNow);
}

std::vector<std::pair<std::string, std::string>> Job::flush(bool& cutNow) {
  std::lock_guard lock(mutex_);
  cutNow = false;
  std::vector<std::pair<std::string, std::string>> rest;
  if (outcome_.finished) return rest;
  for (auto& [stream, mask] : masks_) {
    bool cutHere = false;
    // mask.finish releases what the mask held back; it still goes through the cap, so past 1 MB it
    // is counted but not kept.
    std::string kept = keep(mask.finish(), cutHere);
    cutNow = cutNow || cutHere;
    if (!kept.empty()) rest.emplace_back(stream, std::move(kept));
  }
  return rest;
}

std::string Job::keep(const std::string& data, bool& cutNow) {
  // For example, with 1,048,000 bytes counted, a 1,000-byte piece leaves room for 576. Those 576
  // bytes are kept, bytes becomes 1,049,000 and cut is set. Every later piece finds room 0 and
  // keeps nothing.
  std::size_t room = outcome_.bytes < kOutputCap ? kOutputCap - outcome_.bytes : 0;
  std::string kept = data.substr(0, room);
  // The full piece is counted, not just the kept part, so bytes reports everything the runner
  // sent.
  outcome_.bytes += data.size();
  // cutNow is raised only on the first cut, so the callers publish the cut notice once per job.
  if (kept.size() < data.size() && !outcome_.cut) {
    outcome_.cut = true;
    cutNow = true;
  }
  outcome_.tail += kept;
  // Only the last 8,000 characters stay; a 7,900-character tail plus 300 kept becomes 8,200, and
  // its first 200 are erased.
  if (outcome_.tail.size() > kTailChars) outcome_.tail.erase(0, outcome_.tail.size() - kTailChars);
  return kept;
}

bool Job::finish(std::optional<int> exitCode, std::string error, Json result) {
  {
    std::lock_guard lock(mutex_);
    if (outcome_.finished) return false;
    outcome_.finished = true;
    outcome_.exitCode = exitCode;
    outcome_.error = std::move(error);
    outcome_.result = std::move(result);
  }
  // Waiters are woken after the lock is released, so they can take it at once.
  ended_.notify_all();
  return true;
}

JobOutcome Job::wait(std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  ended_.wait_for(lock, limit, [this] { return outcome_.finished; });
  // The outcome is copied whether the wait ended by the predicate or by the limit; callers tell
  // the two apart by finished.
  return outcome_;
}

JobOutcome Job::outcome() const {
  std::lock_guard lock(mutex_);
  return outcome_;
}

std::string RunnerHub::frame(const Json& message) {
  // dump without an indent gives one line, which a single data field of an event-stream frame
  // needs; the blank line ends the event.
  return "event: runner\ndata: " + message.dump() + "\n\n";
}

void RunnerHub::announceStatus(const std::string& workspaceId, const std::string& computerId,
                               const std::string& status) {
  auto computer = getRecord(s_, workspaceId, "computer", computerId);
  // A missing or malformed computer record is left alone.
  if (!computer || !computer->is_object()) return;
  (*computer)["status"] = status;
  (*computer)["lastSeen"] = isoTime(s_.now());
  putRecord(s_, workspaceId, "computer", *computer);
}

void RunnerHub::attach(const std::string& workspaceId, const std::string& computerId,
                       std::shared_ptr<StreamSink> sink) {
  std::shared_ptr<StreamSink> older;
  {
    std::lock_guard lock(mutex_);
    auto& slot = connections_[computerId];
    older = std::move(slot.sink);
    // lastPingMs starts at now, so the next sweep does not drop the new stream as silent before
    // its first ping.
    slot = Connection{workspaceId, std::move(sink), s_.now()};
  }
  // The old sink is told and closed outside the lock. Jobs sent down it stay registered, because
  // output and done check only the computer id.
  if (older && !older->closed()) {
    older->send(frame({{"type", "stop"}, {"reason", "replaced"}}));
    older->close();
  }
  announceStatus(workspaceId, computerId, "online");
}

void RunnerHub::ping(const std::string& computerId) {
  std::lock_guard lock(mutex_);
  auto it = connections_.find(computerId);
  // Pings from a computer without an attached stream are ignored.
  if (it != connections_.end()) it->second.lastPingMs = s_.now();
}

bool RunnerHub::online(const std::string& computerId) {
  std::lock_guard lock(mutex_);
  auto it = connections_.find(computerId);
  return it != connections_.end() && !it->second.sink->closed();
}

// Called with mutex_ held.
std::vector<std::shared_ptr<Job>> RunnerHub::takeJobsOf(const std::string& computerId) {
  std::vector<std::shared_ptr<Job>> taken;
  for (auto it = jobs_.begin(); it != jobs_.end();) {
    if (it->second->computerId() == computerId) {
      taken.push_back(it->second);
      it = jobs_.erase(it);
    } else {
      ++it;
    }
  }
  return taken;
}

void RunnerHub::stop(const std::string& computerId, const std::string& reason,
                     const std::string& jobError, bool announce) {
  std::optional<Connection> dropped;
  std::vector<std::shared_ptr<Job>> jobs;
  {
    std::lock_guard lock(mutex_);
    auto it = connections_.find(computerId);
    if (it != connections_.end()) {
      dropped = std::move(it->second);
      connections_.erase(it);
    }
    // The jobs are taken out under the lock but finished after it, since finish wakes waiters that
    // may call back into the hub.
    jobs = takeJobsOf(computerId);
  }
  for (auto& job : jobs) job->finish(std::nullopt, jobError);
  if (!dropped) return;
  if (!dropped->sink->closed()) {
    // A runner that only fell silent may connect again; "stop" would end it for good.
    if (reason != "timeout") dropped->sink->send(frame({{"type", "stop"}, {"reason", reason}}));
    dropped->sink->close();
  }
  // The computer is marked offline only when a stream was actually dropped, although its jobs fail
  // either way.
  if (announce) announceStatus(dropped->workspaceId, computerId, "offline");
}

std::shared_ptr<Job> RunnerHub::run(const std::string& workspaceId, const std::string& computerId,
                                    const std::string& command, int timeoutSeconds,
                                    const Json& env) {
  // Read before taking the lock: the values are opened from the database.
  std::vector<MaskedSecret> secrets = vaultSecrets(s_, workspaceId);
  // The command line is shown as the job's first line, so a value written into it is masked too.
  SecretMask commandMask(secrets);
  std::string shownCommand = commandMask.feed(command);
  shownCommand += commandMask.finish();
  std::lock_guard lock(mutex_);
  auto it = connections_.find(computerId);
  // A computer attached under another workspace counts as not connected here.
  if (it == connections_.end() || it->second.sink->closed() ||
      it->second.workspaceId != workspaceId) {
    return nullptr;
  }
  // The runner ends the command at its timeout; the cloud waits a little longer for its word.
  int64_t deadline = s_.now() + (int64_t{timeoutSeconds} + 15) * 1000;
  auto job = std::make_shared<Job>(randomId("job_"), workspaceId, computerId, deadline,
                                   std::move(secrets));
  // The job is registered before the frame goes out, so an output or done call that arrives at
  // once still finds it.
  jobs_[job->id()] = job;
  // The command line goes out before any of its output can.
  s_.hub.publish(workspaceId, events::computerOutput(computerId, job->id(), "cmd", shownCommand));
  // Only the command line shown to people is masked; the runner receives the command and env
  // values as they are.
  it->second.sink->send(frame({{"type", "run"},
                               {"jobId", job->id()},
                               {"command", command},
                               {"timeoutSeconds", timeoutSeconds},
                               {"env", env.is_object() ? env : Json::object()}}));
  return job;
}

// File requests carry no secrets, so their output passes empty masks, and their deadline is the
// timeout itself with no extra grace.
std::shared_ptr<Job> RunnerHub::request(const std::string& workspaceId,
                                        const std::string& computerId, Json message,
                                        int timeoutSeconds) {
  std::lock_guard lock(mutex_);
  auto it = connections_.find(computerId);
  if (it == connections_.end() || it->second.sink->closed() ||
      it->second.workspaceId != workspaceId) {
    return nullptr;
  }
  int64_t deadline = s_.now() + int64_t{timeoutSeconds} * 1000;
  auto job = std::make_shared<Job>(randomId("job_"), workspaceId, computerId, deadline);
  jobs_[job->id()] = job;
  // Any jobId already in the message is replaced by the new job's id.
  message["jobId"] = job->id();
  it->second.sink->send(frame(message));
  return job;
}

bool RunnerHub::cancel(const std::string& jobId) {
  std::shared_ptr<Job> job;
  {
    std::lock_guard lock(mutex_);
    auto it = jobs_.find(jobId);
    // A job that already ended or is unknown answers false and sends nothing.
    if (it == jobs_.end()) return false;
    job = it->second;
    // Once the job is erased, the runner's late output and done calls for it answer false, which
    // the routes turn into 404.
    jobs_.erase(it);
    auto connection = connections_.find(job->computerId());
    if (connection != connections_.end()) {
      connection->second.sink->send(frame({{"type", "cancel"}, {"jobId", jobId}}));
    }
  }
  // Flushing comes before finish because flush keeps nothing once the job has ended.
  flushOutput(*job);
  return job->finish(std::nullopt, "cancelled");
}

bool RunnerHub::output(const std::string& computerId, const std::string& jobId,
                       const std::string& stream, const std::string& data) {
  std::shared_ptr<Job> job;
  {
    std::lock_guard lock(mutex_);
    auto it = jobs_.find(jobId);
    // A job id from another computer is treated as unknown, so one runner cannot write into
    // another's job.
    if (it == jobs_.end() || it->second->computerId() != computerId) return false;
    job = it->second;
  }
  bool cutNow = false;
  std::string kept = job->take(stream, data, cutNow);
  if (!kept.empty()) {
    // Publishing happens outside the hub lock; only the job's own lock is taken inside take.
    s_.hub.publish(job->workspaceId(), events::computerOutput(computerId, jobId, stream, kept));
  }
  if (cutNow) {
    // The notice goes out on stderr once, right after the last kept piece.
    s_.hub.publish(job->workspaceId(),
                   events::computerOutput(computerId, jobId, "stderr",
                                          "[output cut: more than 1 MB, the rest is not shown]\n"));
  }
  return true;
}

void RunnerHub::flushOutput(Job& job) {
  bool cutNow = false;
  for (auto& [stream, data] : job.flush(cutNow)) {
    s_.hub.publish(job.workspaceId(),
                   events::computerOutput(job.computerId(), job.id(), stream, data));
  }
  if (cutNow) {
    s_.hub.publish(job.workspaceId(),
                   events::computerOutput(job.computerId(), job.id(), "stderr",
                                          "[output cut: more than 1 MB, the rest is not shown]\n"));
  }
}

bool RunnerHub::done(const std::string& computerId, const std::string& jobId,
                     std::optional<int> exitCode, const std::string& error, Json result) {
  std::shared_ptr<Job> job;
  {
    std::lock_guard lock(mutex_);
    auto it = jobs_.find(jobId);
    if (it == jobs_.end() || it->second->computerId() != computerId) return false;
    job = it->second;
    // Erasing first means a second done for the same job answers false instead of finishing it
    // twice.
    jobs_.erase(it);
  }
  // Same order as cancel: the held-back output is published before finish, which would make flush
  // answer nothing.
  flushOutput(*job);
  job->finish(exitCode, error, std::move(result));
  return true;
}

void RunnerHub::sweep(int64_t nowMs) {
  std::vector<std::string> gone;
  std::vector<std::shared_ptr<Job>> overdue;
  {
    std::lock_guard lock(mutex_);
    for (auto& [computerId, connection] : connections_) {
      // A stream is dropped when closed, or when the last ping is more than 60,000 ms old.
      if (connection.sink->closed() || nowMs - connection.lastPingMs > kPingTimeoutMs) {
        gone.push_back(computerId);
      }
    }
    for (auto it = jobs_.begin(); it != jobs_.end();) {
      // Overdue means strictly past the deadline; the runner is asked to cancel while the job is
      // still known.
      if (nowMs > it->second->deadlineMs()) {
        overdue.push_back(it->second);
        auto connection = connections_.find(it->second->computerId());
        if (connection != connections_.end()) {
          connection->second.sink->send(frame({{"type", "cancel"}, {"jobId", it->first}}));
        }
        it = jobs_.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Overdue jobs are finished outside the lock with "timeout", without flushing held-back output.
  for (auto& job : overdue) job->finish(std::nullopt, "timeout");
  // Silent streams go through stop with reason "timeout", which sends no stop frame so the runner
  // may reconnect; their remaining jobs fail "computer_offline".
  for (const auto& computerId : gone) stop(computerId, "timeout", "computer_offline", true);
}

void RunnerHub::keepAlive() {
  // One shared chunk is built before taking the lock and sent to every sink; it is an event-stream
  // comment that clients ignore.
  auto chunk = std::make_shared<const std::string>(": keep-alive\n\n");
  std::lock_guard lock(mutex_);
  for (auto& [computerId, connection] : connections_) connection.sink->send(chunk);
}

RunnerHub& runnerHub(Services& s) {
  return s.shared<RunnerHub>([&s] { return std::make_unique<RunnerHub>(s); });
}

std::shared_ptr<Job> runOnComputer(Services& s, const std::string& workspaceId,
                                   const std::string& computerId, const std::string& command,
                                   int timeoutSeconds, const Json& env) {
  return runnerHub(s).run(workspaceId, computerId, command, timeoutSeconds, env);
}

}  // namespace murra::cloud
