#include "http/server.h"

#include <netinet/in.h>
#include <sys/resource.h>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <atomic>
#include <deque>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "areas/computers/browser_hub.h"
#include "areas/transcribe/transcribe_settings.h"
#include "core/text.h"
#include "http/address_range.h"

namespace murra::cloud {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

constexpr std::size_t kMaxQueuedStreamBytes = 4 << 20;
// A request head must arrive this soon (also the idle time between requests); a body and a
// deferred answer get the longer time.
constexpr auto kHeadTimeout = std::chrono::seconds(10);
constexpr auto kRequestTimeout = std::chrono::seconds(120);
// Descriptors kept free of connections for the database, outgoing calls and refusals.
constexpr rlim_t kReservedDescriptors = 32;
// Connections over the cap being answered 503 at once; more than this are closed unanswered.
constexpr int kMaxRefusing = 8;

// One open connection (a request or an event stream) counted against the cap while it lives.
class ConnectionSlot {
 public:
  explicit ConnectionSlot(std::shared_ptr<std::atomic<std::size_t>> open) : open_(std::move(open)) {
    ++*open_;
  }
  ConnectionSlot(ConnectionSlot&&) noexcept = default;
  ConnectionSlot& operator=(ConnectionSlot&&) = delete;
  ConnectionSlot(const ConnectionSlot&) = delete;
  ~ConnectionSlot() {
    if (open_) --*open_;
  }

 private:
  std::shared_ptr<std::atomic<std::size_t>> open_;
};

// One open event stream: a chunked answer whose chunks are written in order. A chunk's bytes
// are shared with every other stream that sends the same event; only its small size line is
// this stream's own. Sends may come from any thread; the queue is touched only on the
// stream's executor (at once when the sender already runs there). A peer that stops reading
// is dropped once its queue grows too long.
class StreamConnection final : public StreamSink,
                               public std::enable_shared_from_this<StreamConnection> {
 public:
  StreamConnection(tcp::socket socket, ConnectionSlot slot)
      : socket_(std::move(socket)), slot_(std::move(slot)) {
    beast::error_code ignored;
    socket_.set_option(tcp::no_delay(true), ignored);
  }

  void start(std::string head) {
    Pending first;
    first.body = std::make_shared<const std::string>(std::move(head));
    queuedBytes_ = first.body->size();
    queue_.push_back(std::move(first));
    writeQueued();
    watchPeer();
  }

  using StreamSink::send;
  void send(std::shared_ptr<const std::string> chunk) override {
    if (closed_ || !chunk) return;
    asio::dispatch(socket_.get_executor(),
                   [self = shared_from_this(), chunk = std::move(chunk)]() mutable {
                     self->enqueue(std::move(chunk));
                   });
  }

  void close() override {
    if (closed_.exchange(true)) return;
    auto self = shared_from_this();
    asio::post(socket_.get_executor(), [self] {
      beast::error_code ignored;
      self->socket_.shutdown(tcp::socket::shutdown_both, ignored);
      self->socket_.close(ignored);
    });
  }

  bool closed() const override { return closed_; }

 private:
  // A chunk as it goes on the wire: "<size in hex>\r\n", the shared bytes, "\r\n" (the
  // stream's head has no size line).
  struct Pending {
    char sizeLine[20] = {};
    std::size_t sizeLineLength = 0;
    std::shared_ptr<const std::string> body;
    std::size_t wireSize() const {
      return sizeLineLength + body->size() + (sizeLineLength ? 2 : 0);
    }
  };

  void enqueue(std::shared_ptr<const std::string> chunk) {
    if (closed_) return;
    Pending next;
    int n = std::snprintf(next.sizeLine, sizeof next.sizeLine, "%zx\r\n", chunk->size());
    next.sizeLineLength = n > 0 ? static_cast<std::size_t>(n) : 0;
    next.body = std::move(chunk);
    queuedBytes_ += next.wireSize();
    if (queuedBytes_ > kMaxQueuedStreamBytes) {
      close();
      return;
    }
    queue_.push_back(std::move(next));
    if (!writing_) writeQueued();
  }

  // Writes everything queued so far in one gathered write.
  void writeQueued() {
    if (queue_.empty() || closed_) return;
    writing_ = true;
    inFlight_ = queue_.size();
    buffers_.clear();
    for (const auto& p : queue_) {
      if (p.sizeLineLength) buffers_.emplace_back(p.sizeLine, p.sizeLineLength);
      buffers_.emplace_back(p.body->data(), p.body->size());
      if (p.sizeLineLength) buffers_.emplace_back("\r\n", 2);
    }
    auto self = shared_from_this();
    asio::async_write(socket_, buffers_, [self](beast::error_code ec, std::size_t) {
      self->writing_ = false;
      if (ec) {
        self->close();
        return;
      }
      for (std::size_t i = 0; i < self->inFlight_; ++i) {
        self->queuedBytes_ -= self->queue_.front().wireSize();
        self->queue_.pop_front();
      }
      self->writeQueued();
    });
  }

  // The client sends nothing more on a stream; any read completion means it went away.
  void watchPeer() {
    auto self = shared_from_this();
    socket_.async_read_some(asio::buffer(peerByte_), [self](beast::error_code ec, std::size_t) {
      if (ec) {
        self->close();
      } else {
        self->watchPeer();
      }
    });
  }

  tcp::socket socket_;
  ConnectionSlot slot_;
  std::deque<Pending> queue_;
  std::vector<asio::const_buffer> buffers_;
  std::size_t inFlight_ = 0;
  bool writing_ = false;
  std::size_t queuedBytes_ = 0;
  std::atomic<bool> closed_{false};
  char peerByte_[64];
};

// A body of pieces kept elsewhere (SplicedBody), handed to the socket as they are, with no copy
// into a single buffer first: the head and the start of the body in one gathered write, the
// rest in a second. A single write of a large answer hands the client nothing until the system
// has copied all of it (megabytes); after the short first write the client reads the start of
// the answer while the rest is copied.
constexpr std::size_t kFirstWriteBytes = 16 * 1024;

struct SplicedBodyType {
  using value_type = SplicedBody;

  static std::uint64_t size(const value_type& body) { return body.size(); }

  class writer {
   public:
    using const_buffers_type = std::vector<asio::const_buffer>;

    template <bool isRequest, class Fields>
    writer(const http::header<isRequest, Fields>&, const value_type& body) : body_(body) {}

    void init(beast::error_code& ec) { ec = {}; }

    boost::optional<std::pair<const_buffers_type, bool>> get(beast::error_code& ec) {
      ec = {};
      if (index_ == body_.pieces.size()) return boost::none;
      const std::size_t limit = first_ ? kFirstWriteBytes : std::numeric_limits<std::size_t>::max();
      first_ = false;
      const_buffers_type buffers;
      buffers.reserve(body_.pieces.size() - index_);
      std::size_t taken = 0;
      while (index_ < body_.pieces.size() && taken < limit) {
        std::string_view rest = body_.pieces[index_].substr(offset_);
        std::size_t n = std::min(rest.size(), limit - taken);
        if (n > 0) buffers.emplace_back(rest.data(), n);
        taken += n;
        if (n == rest.size()) {
          ++index_;
          offset_ = 0;
        } else {
          offset_ += n;
        }
      }
      return std::make_pair(std::move(buffers), index_ < body_.pieces.size());
    }

   private:
    const value_type& body_;
    std::size_t index_ = 0;   // the piece to go on with
    std::size_t offset_ = 0;  // how much of it went out already
    bool first_ = true;
  };
};

class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  // `runnersOnly`: a session of the runner listener, which serves /runner/ and nothing else.
  HttpSession(tcp::socket socket, App& app, ConnectionSlot slot, bool runnersOnly = false)
      : stream_(std::move(socket)), app_(app), slot_(std::move(slot)), runnersOnly_(runnersOnly) {
    // Every answer goes out in one write; its last short segment must not wait for the
    // client's acknowledgement of the ones before (Nagle's algorithm beside delayed ACKs).
    beast::error_code ignored;
    stream_.socket().set_option(tcp::no_delay(true), ignored);
    // The peer of a connection stays the same: asked of the system once, not per request.
    beast::error_code addressError;
    auto remote = stream_.socket().remote_endpoint(addressError);
    clientAddress_ = addressError ? "unknown" : remote.address().to_string();
  }

  void start() { readNext(); }

 private:
  void readNext() {
    parser_.emplace();
    // The head is read under the largest limit any path has; the path's own limit follows.
    parser_->body_limit(
        std::max(app_.services().settings.maxBodyBytes, transcribeSettings().maxBytes));
    parser_->header_limit(32 * 1024);
    stream_.expires_after(kHeadTimeout);
    auto self = shared_from_this();
    http::async_read_header(stream_, buffer_, *parser_, [self](beast::error_code ec, std::size_t) {
      if (!ec) ec = self->applyBodyLimit();
      if (ec) {
        self->onRead(ec);
        return;
      }
      self->stream_.expires_after(kRequestTimeout);
      http::async_read(self->stream_, self->buffer_, *self->parser_,
                       [self](beast::error_code ec, std::size_t) { self->onRead(ec); });
    });
  }

  // Recordings for transcription may be larger than any other body.
  beast::error_code applyBodyLimit() {
    std::string_view target = parser_->get().target();
    std::string_view path = target.substr(0, target.find('?'));
    std::size_t limit = app_.services().settings.maxBodyBytes;
    if (path == kTranscribePath) limit = transcribeSettings().maxBytes;
    // A runner's browser picture may be larger than a JSON body.
    if (path == "/runner/frame") limit = std::max(limit, BrowserHub::kMaxPictureBytes);
    if (auto length = parser_->content_length(); length && *length > limit) {
      return http::error::body_limit;
    }
    parser_->body_limit(limit);
    return {};
  }

  void onRead(beast::error_code ec) {
    if (ec == http::error::body_limit) {
      writePlain(errorResponse(413, "payload_too_large", "The request body is too large."), false);
      return;
    }
    if (ec) {
      beast::error_code ignored;
      stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
      return;
    }
    auto& message = parser_->get();
    Request request;
    request.method = std::string(message.method_string());
    std::string target(message.target());
    std::size_t question = target.find('?');
    request.path = target.substr(0, question);
    if (question != std::string::npos) {
      request.rawQuery = target.substr(question + 1);
      request.query = parseForm(request.rawQuery);
    }
    for (const auto& field : message) {
      request.headers[toLower(std::string(field.name_string()))] = std::string(field.value());
    }
    request.body = std::move(message.body());
    request.clientAddress = clientAddress_;

    if (runnersOnly_ && request.path.rfind("/runner/", 0) != 0) {
      writePlain(errorResponse(404, "not_found"), false);
      return;
    }
    Response response = app_.handle(request);
    if (response.deferred) {
      // Finished on another thread; written from the session's own executor.
      bool keepAlive = message.keep_alive();
      auto self = shared_from_this();
      auto finishLater = std::move(response.deferred);
      finishLater([self, keepAlive](Response finished) {
        asio::post(self->stream_.get_executor(),
                   [self, keepAlive, finished = std::move(finished)]() mutable {
                     self->stream_.expires_after(kRequestTimeout);
                     self->writePlain(std::move(finished), keepAlive);
                   });
      });
      return;
    }
    if (response.onStreamOpen && response.status == 200) {
      openStream(std::move(response));
      return;
    }
    writePlain(std::move(response), message.keep_alive(), request.method == "HEAD");
  }

  void writePlain(Response response, bool keepAlive, bool headOnly = false) {
    bool spliced = !response.spliced.pieces.empty();
    std::size_t length = spliced ? response.spliced.size() : response.body.size();
    if (spliced && !headOnly) {
      auto answer = std::make_shared<http::response<SplicedBodyType>>();
      answer->body() = std::move(response.spliced);
      send(std::move(answer), std::move(response), keepAlive, std::nullopt);
      return;
    }
    auto answer = std::make_shared<http::response<http::string_body>>();
    if (!headOnly) answer->body() = std::move(response.body);
    send(std::move(answer), std::move(response), keepAlive,
         headOnly ? std::optional<std::size_t>(length) : std::nullopt);
  }

  // `headLength`: the answer to a HEAD request, which tells the length of a body it leaves out.
  template <class Body>
  void send(std::shared_ptr<http::response<Body>> answer, Response response, bool keepAlive,
            std::optional<std::size_t> headLength) {
    answer->version(11);
    answer->result(static_cast<unsigned>(response.status));
    answer->set(http::field::server, "murra-cloud");
    if (!response.contentType.empty()) answer->set(http::field::content_type, response.contentType);
    for (auto& [name, value] : response.headers) answer->insert(name, value);
    answer->keep_alive(keepAlive);
    answer->prepare_payload();
    if (headLength) answer->content_length(*headLength);
    auto self = shared_from_this();
    http::async_write(stream_, *answer, [self, answer](beast::error_code ec, std::size_t) {
      if (ec || !answer->keep_alive()) {
        beast::error_code ignored;
        self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        if (!ec) self->drain(0);
        return;
      }
      self->readNext();
    });
  }

  // Reads and drops what a client still sends after a final answer (say, the rest of a body
  // that was too large), so the client sees the answer instead of a reset connection.
  void drain(std::size_t dropped) {
    if (dropped > (16u << 20)) return;
    stream_.expires_after(std::chrono::seconds(5));
    auto self = shared_from_this();
    stream_.async_read_some(asio::buffer(drainBuffer_),
                            [self, dropped](beast::error_code ec, std::size_t n) {
                              if (!ec) self->drain(dropped + n);
                            });
  }

  void openStream(Response response) {
    std::string head =
        "HTTP/1.1 200 OK\r\nserver: murra-cloud\r\ncontent-type: " + response.contentType +
        "\r\ntransfer-encoding: chunked\r\n";
    for (auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
    head += "\r\n";
    stream_.expires_never();
    auto connection =
        std::make_shared<StreamConnection>(stream_.release_socket(), std::move(*slot_));
    slot_.reset();
    connection->start(std::move(head));
    response.onStreamOpen(connection);
  }

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  App& app_;
  std::optional<ConnectionSlot> slot_;
  bool runnersOnly_;
  std::string clientAddress_;
  char drainBuffer_[16384];
};

// A connection over the cap: answered 503 at once and closed, after a short wait for what the
// client still sends (so it reads the answer rather than a reset).
class Refusal : public std::enable_shared_from_this<Refusal> {
 public:
  Refusal(tcp::socket socket, std::shared_ptr<std::atomic<int>> refusing)
      : stream_(std::move(socket)), refusing_(std::move(refusing)) {
    ++*refusing_;
  }
  ~Refusal() { --*refusing_; }

  void start() {
    static const std::string answer = [] {
      std::string body =
          R"({"error":"unavailable","message":"The server has too many open connections."})";
      return "HTTP/1.1 503 Service Unavailable\r\nserver: murra-cloud\r\ncontent-type: "
             "application/json\r\nretry-after: 1\r\nconnection: close\r\ncontent-length: " +
             std::to_string(body.size()) + "\r\n\r\n" + body;
    }();
    stream_.expires_after(std::chrono::seconds(2));
    auto self = shared_from_this();
    asio::async_write(stream_, asio::buffer(answer), [self](beast::error_code ec, std::size_t) {
      if (ec) return;
      beast::error_code ignored;
      self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
      self->drain();
    });
  }

 private:
  void drain() {
    auto self = shared_from_this();
    stream_.async_read_some(asio::buffer(buffer_), [self](beast::error_code ec, std::size_t) {
      if (!ec) self->drain();
    });
  }

  beast::tcp_stream stream_;
  std::shared_ptr<std::atomic<int>> refusing_;
  char buffer_[4096];
};

// Accepts connections up to the cap; accept faults (such as running out of descriptors) are
// retried after a growing pause instead of at once, which would spin the loop.
struct Listener {
  Listener(asio::io_context& io, App& app) : acceptor(io), pause(io), app(app) {}
  tcp::acceptor acceptor;
  asio::steady_timer pause;
  App& app;
  std::size_t cap = 0;
  std::shared_ptr<std::atomic<std::size_t>> open = std::make_shared<std::atomic<std::size_t>>(0);
  std::shared_ptr<std::atomic<int>> refusing = std::make_shared<std::atomic<int>>(0);
  std::chrono::milliseconds delay{0};
  // Set on the runner listener: it serves /runner/ only, to peers inside this range.
  std::optional<AddressRange> runnerRange;
};

void acceptNext(Listener& l) {
  l.acceptor.async_accept([&l](beast::error_code ec, tcp::socket socket) {
    if (!l.acceptor.is_open()) return;
    if (ec) {
      l.delay =
          std::clamp(l.delay * 2, std::chrono::milliseconds(10), std::chrono::milliseconds(250));
      l.pause.expires_after(l.delay);
      l.pause.async_wait([&l](beast::error_code waitError) {
        if (!waitError) acceptNext(l);
      });
      return;
    }
    l.delay = std::chrono::milliseconds(0);
    if (l.runnerRange) {
      beast::error_code peerError;
      auto peer = socket.remote_endpoint(peerError);
      if (peerError || !l.runnerRange->contains(peer.address().to_string())) {
        socket.close(peerError);  // outside the range: closed unanswered
        acceptNext(l);
        return;
      }
    }
    if (*l.open < l.cap) {
      std::make_shared<HttpSession>(std::move(socket), l.app, ConnectionSlot(l.open),
                                    l.runnerRange.has_value())
          ->start();
    } else if (*l.refusing < kMaxRefusing) {
      std::make_shared<Refusal>(std::move(socket), l.refusing)->start();
    }
    acceptNext(l);
  });
}

// Raises the soft open-file limit to the hard one; answers how many connections fit in it.
std::size_t connectionCap(std::size_t wanted) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return wanted;
  if (limit.rlim_cur < limit.rlim_max) {
    rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  if (limit.rlim_cur == RLIM_INFINITY) return wanted;
  rlim_t usable = limit.rlim_cur > 2 * kReservedDescriptors ? limit.rlim_cur - kReservedDescriptors
                                                            : limit.rlim_cur / 2;
  return std::min<std::size_t>(wanted, static_cast<std::size_t>(usable));
}

// Binds the runner listener on the range's address at `port`. The engine's bridge appears only
// with the first container, so the address need not exist yet (IP_FREEBIND).
bool openRunnerListener(tcp::acceptor& acceptor, const AddressRange& range, int port) {
  beast::error_code ec;
  auto address = asio::ip::make_address(range.address(), ec);
  if (ec) return false;
  tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
  acceptor.open(endpoint.protocol(), ec);
  if (ec) return false;
  int on = 1;
  ::setsockopt(acceptor.native_handle(), IPPROTO_IP, IP_FREEBIND, &on, sizeof on);
  acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  return !ec;
}

void keepAliveLoop(asio::steady_timer& timer, App& app) {
  timer.expires_after(std::chrono::seconds(app.services().settings.keepAliveSeconds));
  timer.async_wait([&timer, &app](beast::error_code ec) {
    if (ec) return;
    app.services().hub.keepAlive();
    keepAliveLoop(timer, app);
  });
}

}  // namespace

int runServer(App& app) {
  const Settings& settings = app.services().settings;
  asio::io_context io{1};
  beast::error_code ec;
  auto address = asio::ip::make_address(settings.listen, ec);
  if (ec) {
    std::cerr << "murra-cloud: invalid listen address " << settings.listen << std::endl;
    return 2;
  }
  Listener listener(io, app);
  listener.cap = connectionCap(settings.maxConnections);
  tcp::acceptor& acceptor = listener.acceptor;
  tcp::endpoint endpoint(address, static_cast<unsigned short>(settings.port));
  acceptor.open(endpoint.protocol(), ec);
  if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    std::cerr << "murra-cloud: cannot listen on " << settings.listen << ":" << settings.port << ": "
              << ec.message() << std::endl;
    return 1;
  }
  int port = acceptor.local_endpoint().port();
  app.setBoundPort(port);

  // The runner listener shares the connection cap and the count of open connections.
  Listener runners(io, app);
  runners.cap = listener.cap;
  runners.open = listener.open;
  runners.refusing = listener.refusing;
  tcp::acceptor& runnerAcceptor = runners.acceptor;
  if (!settings.runnerListen.empty()) {
    runners.runnerRange = AddressRange::parse(settings.runnerListen);
    if (!runners.runnerRange || !openRunnerListener(runnerAcceptor, *runners.runnerRange, port)) {
      std::cerr << "murra-cloud: cannot listen for runners on " << settings.runnerListen << ":"
                << port << std::endl;
      return 1;
    }
    acceptNext(runners);
  }

  asio::signal_set signals(io, SIGTERM, SIGINT);
  signals.async_wait([&](beast::error_code, int) {
    beast::error_code ignored;
    acceptor.close(ignored);
    runnerAcceptor.close(ignored);
    app.services().hub.closeAll();
    io.stop();
  });
  asio::steady_timer keepAlive(io);
  keepAliveLoop(keepAlive, app);
  acceptNext(listener);

  std::string host = settings.listen.find(':') != std::string::npos ? "[" + settings.listen + "]"
                                                                    : settings.listen;
  std::cout << "murra-cloud listening on http://" << host << ":" << port << std::endl;
  io.run();
  return 0;
}

}  // namespace murra::cloud
