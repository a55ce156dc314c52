// The runner's side: HTTP and JSON with the runner key as bearer. The runner says hello, then
// holds GET /runner/work open (frames "event: runner", keep-alive comments) and answers what
// comes down it with output, done and pings. Session tokens open nothing here, runner keys
// nothing elsewhere (they are no sessions).
#include "areas/auth/access.h"
#include "areas/computers/browser_hub.h"
#include "areas/computers/browser_routes.h"
#include "areas/computers/browser_tool.h"
#include "areas/computers/computer_keys.h"
#include "areas/computers/computer_routes.h"
#include "areas/computers/file_tools.h"
#include "areas/computers/run_command.h"
#include "areas/computers/runner_hub.h"
#include "areas/records/records.h"
#include "areas/replies/tools.h"
#include "core/text.h"

namespace murra::cloud {

namespace {

// The bearer key alone yields workspace and computer, so no route takes them from the body; an
// unknown key gets 401.
KeyOwner requireRunner(Services& s, const Request& r) {
  auto owner = runnerKeyOwner(s, bearerToken(r));
  if (!owner) throw HttpError(401, "unauthorized");
  return *owner;
}

// The machine fields a runner reports, in the record's shapes.
void applyHello(const Json& body, Json& computer) {
  if (auto host = optionalString(body, "host")) {
    // The host is cut to 80 bytes and stored with the same text for both languages.
    std::string text = host->substr(0, 80);
    computer["host"] = {{"de", text}, {"en", text}};
  }
  for (const char* key : {"os", "version", "ram"}) {
    if (auto value = optionalString(body, key)) computer[key] = value->substr(0, 80);
  }
  if (auto docker = optionalBool(body, "docker")) computer["docker"] = *docker;
  if (auto browser = optionalBool(body, "browser")) computer["browser"] = *browser;
  // A fractional cpu count is truncated toward zero by the cast.
  if (auto cpu = optionalNumber(body, "cpu")) computer["cpu"] = static_cast<int>(*cpu);
}

}  // namespace

void registerRunnerRoutes(Router& router, Services& s) {
  // A valid key whose computer record is gone still gets 401. Hello updates lastSeen but not
  // status, which turns online only when the work stream attaches.
  router.post("/runner/hello", [&s](Request& r) {
    KeyOwner owner = requireRunner(s, r);
    auto computer = getRecord(s, owner.workspaceId, "computer", owner.computerId);
    if (!computer) throw HttpError(401, "unauthorized");
    applyHello(r.jsonObject(), *computer);
    (*computer)["lastSeen"] = isoTime(s.now());
    putRecord(s, owner.workspaceId, "computer", *computer);
    return jsonResponse({{"computerId", owner.computerId}, {"name", (*computer)["name"]}});
  });

  router.get("/runner/work", [&s](Request& r) {
    KeyOwner owner = requireRunner(s, r);
    Response response;
    response.contentType = "text/event-stream; charset=utf-8";
    response.header("cache-control", "no-store");
    // The sink exists only once the stream opens, so attaching happens here rather than in the
    // handler; the first comment gives the runner bytes before any frame.
    response.onStreamOpen = [&s, owner](std::shared_ptr<StreamSink> sink) {
      sink->send(": connected\n\n");
      runnerHub(s).attach(owner.workspaceId, owner.computerId, std::move(sink));
    };
    return response;
  });

  router.post("/runner/ping", [&s](Request& r) {
    KeyOwner owner = requireRunner(s, r);
    runnerHub(s).ping(owner.computerId);
    return jsonResponse({{"ok", true}});
  });

  router.post("/runner/jobs/:job/output", [&s](Request& r) {
    KeyOwner owner = requireRunner(s, r);
    Json body = r.jsonObject();
    // A missing stream defaults to stdout; anything other than stdout or stderr is rejected.
    std::string stream = optionalString(body, "stream").value_or("stdout");
    if (stream != "stdout" && stream != "stderr") invalidField("stream", "is stdout or stderr");
    if (!runnerHub(s).output(owner.computerId, r.param("job"), stream,
                             requiredString(body, "data"))) {
      // 404 covers jobs that are unknown, already ended or owned by another computer.
      throw HttpError(404, "not_found");
    }
    return jsonResponse({{"ok", true}});
  });

  router.post("/runner/jobs/:job/done", [&s](Request& r) {
    KeyOwner owner = requireRunner(s, r);
    Json body = r.jsonObject();
    std::optional<int> exitCode;  // null when the command did not end by itself
    if (body.contains("exitCode") && !body["exitCode"].is_null()) {
      exitCode = static_cast<int>(optionalNumber(body, "exitCode").value_or(0));
    }
    std::string error = optionalString(body, "error").value_or("");
    // Only file requests send a result; without one, the job's result stays null.
    const Json* result = optionalObject(body, "result");  // a file request's answer
    if (!runnerHub(s).done(owner.computerId, r.param("job"), exitCode, error,
                           result ? *result : Json(nullptr))) {
      throw HttpError(404, "not_found");
    }
    return jsonResponse({{"ok", true}});
  });
}

namespace {

// Test control: runs a command on a computer through its runner and answers the outcome, so
// the protocol can be driven end to end before any bot tool calls runOnComputer.
void registerRunControl(Router& router, Services& s) {
  router.post("/dev/computers/run", [&s](Request& r) {
    Json body = r.jsonObject();
    // Timeout defaults to 60 s here, not the tool's 120 s.
    int timeout = static_cast<int>(optionalNumber(body, "timeoutSeconds").value_or(60));
    const Json* env = optionalObject(body, "env");
    auto job =
        runOnComputer(s, requiredString(body, "workspaceId"), requiredString(body, "computerId"),
                      requiredString(body, "command"), timeout, env ? *env : Json::object());
    if (!job) throw HttpError(503, "computer_offline");
    Response later;
    later.deferred = [&s, job, timeout](std::function<void(Response)> done) {
      // The wait runs on a pool thread and answers through done, so no request thread is held for
      // up to timeout plus 20 s.
      s.pool.run([job, timeout, done] {
        JobOutcome o = job->wait(std::chrono::seconds(timeout + 20));
        done(jsonResponse({{"jobId", job->id()},
                           {"finished", o.finished},
                           {"exitCode", o.exitCode ? Json(*o.exitCode) : Json(nullptr)},
                           {"error", o.error},
                           {"tail", o.tail},
                           {"bytes", o.bytes},
                           {"cut", o.cut}}));
      });
    };
    return later;
  });
}

}  // namespace

Area computersArea(Services& s) {
  Area area;
  area.name = "computers";
  // The four reply tools are added once, when the area is built.
  replyTools(s).add(runCommandTool());
  replyTools(s).add(readFileTool());
  replyTools(s).add(writeFileTool());
  replyTools(s).add(browserTool());
  area.migrations = computerKeyMigrations();
  area.start = [&s] {
    // Connections live only in the hub's memory, so at start no computer can be attached, and
    // keyed computers are marked offline.
    markKeyedComputersOffline(s);
    s.pool.ensureThreads(2);
  };
  area.routes = [&s](Router& router) {
    registerComputerRoutes(router, s);
    registerRunnerRoutes(router, s);
    registerBrowserRoutes(router, s);
    if (s.settings.testControl) registerRunControl(router, s);
  };
  // Both hubs are swept every 1,000 ms, so the 60,000 ms ping timeout and job deadlines act within
  // about a second.
  area.jobs.push_back({"runner-sweep", 1000, [&s](int64_t now) {
                         runnerHub(s).sweep(now);
                         browserHub(s).sweep(now);
                       }});
  // Keep-alive comments go out every 15,000 ms on each open runner stream.
  area.jobs.push_back(
      {"runner-keep-alive", RunnerHub::kKeepAliveMs, [&s](int64_t) { runnerHub(s).keepAlive(); }});
  return area;
}

}  // namespace murra::cloud
